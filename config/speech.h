#pragma once

namespace zemlo::config {

// Host (and port) of the speech-recognition endpoint: the request's URL host, its Host header and
// the host it is signed for. ZEMLO_ASR_HOST overrides it at each call.
inline constexpr const char* kAsrHost = "asr.speech.example";

// The speech-synthesis service's host after the workspace label (host[:port]); ZEMLO_TTS_HOST
// overrides it at each call. The workspace label comes from DASHSCOPE_TTS_WORKSPACE_ID, else
// this default.
inline constexpr const char* kTtsHost = "tts.speech.example";
inline constexpr const char* kTtsDefaultWorkspace = "ws-zemlo";

// The speech cache folder in the user's cache folder; ZEMLO_TTS_CACHE_DIR overrides it at each
// call.
inline constexpr const char* kTtsCacheFolder = "zemlo-tts";

}  // namespace zemlo::config
