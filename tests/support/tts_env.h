#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "support/loopback_env.h"

namespace zemlo::test {

inline constexpr const char* kTtsApiKey = "sk-tts-test-key-0123456789";
inline constexpr const char* kSynthesisPath = "/api/v1/services/audio/tts/SpeechSynthesizer";

// The synthesis service and the audio links on one loopback fake speaking TLS (its host under
// "localhost", so the workspace label still names a loopback address), the API key set, the
// other settings unset, and a private cache folder. Restored at the end.
class TtsEnv : public LoopbackEnv {
public:
    TtsEnv()
        : LoopbackEnv(
              "zemlo-tts", [](const FakeHttpServer& server, const std::filesystem::path& tmp) {
                  return Settings{{"ZEMLO_TTS_HOST", "localhost:" + std::to_string(server.port())},
                                  {"ZEMLO_TTS_CACHE_DIR", (tmp / "cache").string()},
                                  {"DASHSCOPE_API_KEY", kTtsApiKey},
                                  {"DASHSCOPE_TTS_WORKSPACE_ID", std::nullopt},
                                  {"DASHSCOPE_TTS_MODEL", std::nullopt},
                                  {"DASHSCOPE_TTS_VOICE", std::nullopt}};
              }) {}

    std::filesystem::path cache() const { return tmp() / "cache"; }
    // "https://localhost:PORT{path}" (the fake's certificate names localhost), and its http form.
    std::string tls_url(std::string_view path) const {
        return "https://localhost:" + std::to_string(server().port()) + std::string(path);
    }
    std::string plain_url(std::string_view path) const {
        return "http://localhost:" + std::to_string(server().port()) + std::string(path);
    }
    // The names of the files in the cache folder, sorted.
    std::vector<std::string> cached_files() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(cache(), ec))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace zemlo::test
