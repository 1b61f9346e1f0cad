#pragma once

#include <optional>
#include <string>

#include "fake_cloud.h"

namespace zemlo::fake_cloud {

struct TtsServiceOptions {
    // The bearer key requests must carry; without one every request is refused.
    std::optional<std::string> api_key;
};

// The speech-synthesis service at POST "/api/v1/services/audio/tts/SpeechSynthesizer": checks the
// bearer key and that the body is the compact JSON {"input":{"format":"mp3","sample_rate":24000,
// "text","voice"},"model"} with its members in that order, and answers audio derived from the
// text: as Base64 `data`, or, after POST /__control/tts {"answer":"url"}, as an http:// `url` to
// its own GET "/audio/{name}" route ({"answer":"data"} switches back). That route serves the
// text's bytes for a linked name and tts_audio_bytes(name) for any other; scripts on its paths add
// statuses, delays and empty bodies.
void add_tts_service(FakeCloud& cloud, TtsServiceOptions options);

// The bytes that stand in for the speech of `text`.
std::string tts_audio_bytes(const std::string& text);

}  // namespace zemlo::fake_cloud
