#pragma once

#include <cstdint>
#include <span>
#include <vector>

// What a recording goes through before it is written: one channel, then 16 kHz.
namespace zemlo::asr {

inline constexpr std::uint32_t kTargetRate = 16000;

// Each frame of `channels` samples (the last one possibly shorter) becomes the mean of its
// samples, truncated toward zero; 0 or 1 channels pass unchanged.
std::vector<std::int16_t> downmix_to_mono(std::span<const std::int16_t> samples,
                                          std::uint16_t channels);

// Linear interpolation to 16 kHz (halves rounded away from zero); 16 kHz passes unchanged.
std::vector<std::int16_t> resample_to_16k(std::span<const std::int16_t> mono,
                                          std::uint32_t sample_rate);

// resample_to_16k(downmix_to_mono(samples, channels), sample_rate), computing only the frames a
// whole ratio (48 kHz, 32 kHz) keeps.
std::vector<std::int16_t> to_16k_mono(std::span<const std::int16_t> samples, std::uint16_t channels,
                                      std::uint32_t sample_rate);

}  // namespace zemlo::asr
