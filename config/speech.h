#pragma once

namespace zemlo::config {

// Host (and port) of the speech-recognition endpoint: the request's URL host, its Host header and
// the host it is signed for. ZEMLO_ASR_HOST overrides it at each call.
inline constexpr const char* kAsrHost = "asr.speech.example";

}  // namespace zemlo::config
