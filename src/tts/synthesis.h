#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "tts/cache.h"

// Speech synthesis: the text read aloud is trimmed and cut to 800 characters, named by its MD5,
// and rendered to MP3 by one request to the synthesis service (plus the download of a link the
// service may answer with). Settings are read from the environment at each call.
namespace zemlo::tts {

inline constexpr std::size_t kMaxTtsChars = 800;

// At most 800 characters unchanged, else the first 800 and "……" (logged).
std::string truncate_tts_text(std::string_view text);

// Lower-case hexadecimal MD5 of the cut text.
std::string tts_text_hash(std::string_view cut_text);

// The trimmed value of `name`, or `fallback` when it is missing, not UTF-8 or blank.
std::string tts_setting(const char* name, std::string_view fallback);

// The service's host after the workspace label: ZEMLO_TTS_HOST, else the built-in one.
std::string tts_host();

// The compact request body, members in byte order of their names at both levels.
std::string synthesis_body(std::string_view text, std::string_view voice, std::string_view model);

// The service's reply; every member may be absent or null.
struct TtsResponse {
    struct Audio {
        std::optional<std::string> data;
        std::optional<std::string> url;
    };
    struct Output {
        std::optional<Audio> audio;
    };
    std::optional<Output> output;
    std::optional<std::string> code;
    std::optional<std::string> message;

    [[nodiscard]] static Result<TtsResponse> read(std::string_view body);
};

inline constexpr Timeouts kSynthesisTimeouts{std::chrono::seconds(60), std::chrono::seconds(10)};

// The MP3 bytes of `text` (never empty), or the error text.
[[nodiscard]] Result<std::string> synthesize_speech(std::string_view text,
                                                    Timeouts timeouts = kSynthesisTimeouts);

}  // namespace zemlo::tts
