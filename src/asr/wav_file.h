#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/result.h"

namespace zemlo::asr {

// Makes a write of one phase fail, so tests can reach every failure of the writer.
enum class WavFault { None, Header, Samples, Finish };

// Writes 16 kHz mono 16-bit PCM behind the canonical 44-byte RIFF WAVE header into a new file at
// `path`: created exclusively, 0600, never through a link (an existing file fails the creation
// instead of being truncated). A file whose writing failed part-way is removed again, so no
// partial recording stays behind.
[[nodiscard]] Result<void> write_wav_file(const std::string& path,
                                          std::span<const std::int16_t> samples,
                                          WavFault fault = WavFault::None);

}  // namespace zemlo::asr
