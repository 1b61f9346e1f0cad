#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "asr/wav_file.h"
#include "audio/recorder.h"
#include "core/clock.h"
#include "core/result.h"

// Voice transcription: stop the recorder, turn the recording into a 16 kHz mono WAV file, send
// it to sentence recognition with a signed request, and give the sentence.
namespace zemlo::asr {

// The recognition endpoint's host[:port], read at each call.
std::string endpoint_host();

// The compact JSON request body for a WAV file's bytes, members in byte order of their names.
std::string request_body(std::string_view wav);

// "zemlo_voice_{Unix ms}.wav" in the temporary folder (TMPDIR honoured).
std::string wav_path(const Clock& clock);

// Mixes, resamples and writes `audio` to a new WAV file at `path`; gives the samples written.
[[nodiscard]] Result<std::size_t> write_recording(const audio::RecordedAudio& audio,
                                                  const std::string& path,
                                                  WavFault fault = WavFault::None);

// The whole file; fails with "读取音频失败 {path}: {reason}".
[[nodiscard]] Result<std::string> read_recording(const std::string& path);

// Stops the recording held by the recorder (over `commands`) and writes it; gives the file.
[[nodiscard]] Result<std::string> stop_recording(const audio::CommandChannel::Sender& commands,
                                                 const Clock& clock);

// Recognises the WAV file at `path`.
[[nodiscard]] Result<std::string> transcribe(const std::string& path, const Clock& clock);

// `stop_voice_input`'s work: stop_recording, then transcribe, then the file is removed.
[[nodiscard]] Result<std::string> stop_and_transcribe(const Clock& clock);

}  // namespace zemlo::asr
