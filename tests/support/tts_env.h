#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_http_server.h"
#include "support/scoped_env.h"

namespace zemlo::test {

inline constexpr const char* kTtsApiKey = "sk-tts-test-key-0123456789";
inline constexpr const char* kSynthesisPath = "/api/v1/services/audio/tts/SpeechSynthesizer";

// The synthesis service and the audio links on one loopback fake speaking TLS (its host under
// "localhost", so the workspace label still names a loopback address), the API key set, the
// other settings unset, and a private cache folder. Restored at the end.
class TtsEnv {
public:
    TtsEnv() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zemlo-tts-XXXXXX").string();
        tmp_ = ::mkdtemp(pattern.data());
        auto started = FakeHttpServer::start();
        if (!started.ok()) {
            ADD_FAILURE() << started.error();
            return;
        }
        server_ = started.take();
        env_ = std::make_unique<ScopedEnv>(std::initializer_list<ScopedEnv::Setting>{
            {"http_proxy", std::nullopt},
            {"https_proxy", std::nullopt},
            {"HTTPS_PROXY", std::nullopt},
            {"all_proxy", std::nullopt},
            {"ALL_PROXY", std::nullopt},
            {"ZEMLO_TTS_HOST", "localhost:" + std::to_string(server_->port())},
            {"ZEMLO_TTS_CACHE_DIR", cache().string()},
            {"SSL_CERT_FILE", server_->ca_file()},
            {"DASHSCOPE_API_KEY", kTtsApiKey},
            {"DASHSCOPE_TTS_WORKSPACE_ID", std::nullopt},
            {"DASHSCOPE_TTS_MODEL", std::nullopt},
            {"DASHSCOPE_TTS_VOICE", std::nullopt}});
    }
    ~TtsEnv() {
        env_.reset();
        server_.reset();
        std::error_code ec;
        std::filesystem::remove_all(tmp_, ec);
    }
    TtsEnv(const TtsEnv&) = delete;
    TtsEnv& operator=(const TtsEnv&) = delete;

    FakeHttpServer& server() { return *server_; }
    ScopedEnv& env() { return *env_; }
    std::filesystem::path cache() const { return tmp_ / "cache"; }
    // "https://localhost:PORT{path}" (the fake's certificate names localhost).
    std::string tls_url(std::string_view path) const {
        return "https://localhost:" + std::to_string(server_->port()) + std::string(path);
    }
    std::string plain_url(std::string_view path) const {
        return "http://localhost:" + std::to_string(server_->port()) + std::string(path);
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

private:
    std::filesystem::path tmp_;
    std::unique_ptr<FakeHttpServer> server_;
    std::unique_ptr<ScopedEnv> env_;
};

}  // namespace zemlo::test
