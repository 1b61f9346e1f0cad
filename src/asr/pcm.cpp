#include "asr/pcm.h"

#include <algorithm>
#include <cmath>

namespace zemlo::asr {

std::vector<std::int16_t> downmix_to_mono(std::span<const std::int16_t> samples,
                                          std::uint16_t channels) {
    if (channels <= 1) return {samples.begin(), samples.end()};
    const std::size_t n = samples.size();
    std::vector<std::int16_t> mono((n + channels - 1) / channels);
    for (std::size_t frame = 0, i = 0; i < n; ++frame, i += channels) {
        const std::size_t end = std::min(n, i + channels);
        std::int32_t sum = 0;
        for (std::size_t k = i; k < end; ++k) sum += samples[k];
        mono[frame] = static_cast<std::int16_t>(sum / static_cast<std::int32_t>(end - i));
    }
    return mono;
}

std::vector<std::int16_t> resample_to_16k(std::span<const std::int16_t> mono,
                                          std::uint32_t sample_rate) {
    if (sample_rate == kTargetRate) return {mono.begin(), mono.end()};
    if (sample_rate == 0) return {};  // never recorded; nothing sensible to make of it
    const std::size_t n = mono.size();
    const double ratio = static_cast<double>(sample_rate) / static_cast<double>(kTargetRate);
    const auto m = static_cast<std::size_t>(std::floor(static_cast<double>(n) / ratio));
    std::vector<std::int16_t> out(m);
    for (std::size_t i = 0; i < m; ++i) {
        const double pos = static_cast<double>(i) * ratio;
        const auto j = std::min(static_cast<std::size_t>(std::floor(pos)), n - 1);
        const std::size_t k = j + 1 < n ? j + 1 : n - 1;
        const double t = pos - static_cast<double>(j);
        const double y = std::round(mono[j] * (1.0 - t) + mono[k] * t);
        out[i] = static_cast<std::int16_t>(std::clamp(y, -32768.0, 32767.0));
    }
    return out;
}

}  // namespace zemlo::asr
