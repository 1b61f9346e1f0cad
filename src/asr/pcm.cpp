/*
 * Turns interleaved 16-bit samples into 16 kHz mono. to_16k_mono averages only the frames it keeps
 * when the rate is a whole multiple of 16 kHz, and otherwise runs downmix_to_mono followed by
 * resample_to_16k. Both ways must give the same samples, so a change to rounding or length in one
 * has to be made in the other.
 */
#include "asr/pcm.h"

#include <algorithm>
#include <cmath>

namespace zemlo::asr {

std::vector<std::int16_t> downmix_to_mono(std::span<const std::int16_t> samples,
                                          std::uint16_t channels) {
    if (channels <= 1) return {samples.begin(), samples.end()};
    const std::size_t n = samples.size();
    // Rounds up so that a cut-off last frame keeps its slot: 7 samples in 3 channels give (7 + 2)
    // / 3 = 3 frames.
    std::vector<std::int16_t> mono((n + channels - 1) / channels);
    if (channels == 2) {  // the common case, in a loop the compiler can vectorise
        const std::size_t frames = n / 2;
        for (std::size_t f = 0; f < frames; ++f) {
            // The sum needs 32 bits, since 32767 + 32767 does not fit in 16. The division
            // truncates: -3 / 2 gives -1.
            const std::int32_t sum = std::int32_t{samples[2 * f]} + samples[2 * f + 1];
            mono[f] = static_cast<std::int16_t>(sum / 2);
        }
        if (n % 2 != 0) mono[frames] = samples[n - 1];
        return mono;
    }
    for (std::size_t frame = 0, i = 0; i < n; ++frame, i += channels) {
        const std::size_t end = std::min(n, i + channels);
        std::int32_t sum = 0;
        for (std::size_t k = i; k < end; ++k) sum += samples[k];
        // Dividing by the samples present, not by `channels`, keeps a short last frame from being
        // pulled toward zero.
        mono[frame] = static_cast<std::int16_t>(sum / static_cast<std::int32_t>(end - i));
    }
    return mono;
}

std::vector<std::int16_t> resample_to_16k(std::span<const std::int16_t> mono,
                                          std::uint32_t sample_rate) {
    if (sample_rate == kTargetRate) return {mono.begin(), mono.end()};
    if (sample_rate == 0) return {};  // never recorded; nothing sensible to make of it
    const std::size_t n = mono.size();
    if (sample_rate % kTargetRate == 0) {
        // A whole ratio puts every position on a sample (t = 0): y[i] = x[i * step] exactly.
        const std::size_t step = sample_rate / kTargetRate;
        // An incomplete last step is dropped: 10 samples at 48 kHz give 10 / 3 = 3 outputs, taken
        // from samples 0, 3 and 6.
        std::vector<std::int16_t> out(n / step);
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = mono[i * step];
        return out;
    }
    const double ratio = static_cast<double>(sample_rate) / static_cast<double>(kTargetRate);
    // At 44.1 kHz the ratio is 2.75625, so 100 samples give 36 outputs. Output 1 lies at 2.75625,
    // between samples 2 and 3 with t = 0.75625.
    const auto m = static_cast<std::size_t>(std::floor(static_cast<double>(n) / ratio));
    std::vector<std::int16_t> out(m);
    for (std::size_t i = 0; i < m; ++i) {
        const double pos = static_cast<double>(i) * ratio;
        // With no input m is 0, so n - 1 cannot wrap here. When the rate is raised, the end
        // repeats the last sample: 2 samples at 8 kHz put output 3 at 1.5, where j and k are both
        // 1.
        const auto j = std::min(static_cast<std::size_t>(pos), n - 1);  // pos >= 0: floor
        const std::size_t k = j + 1 < n ? j + 1 : n - 1;
        const double t = pos - static_cast<double>(j);
        const double y = std::round(mono[j] * (1.0 - t) + mono[k] * t);
        out[i] = static_cast<std::int16_t>(std::clamp(y, -32768.0, 32767.0));
    }
    return out;
}

std::vector<std::int16_t> to_16k_mono(std::span<const std::int16_t> samples, std::uint16_t channels,
                                      std::uint32_t sample_rate) {
    // Zero is tested by itself because 0 % kTargetRate is 0; past this point `step` is at least 1.
    if (sample_rate == 0 || sample_rate % kTargetRate != 0)
        return resample_to_16k(downmix_to_mono(samples, channels), sample_rate);
    const std::size_t width = channels <= 1 ? 1 : channels;
    const std::size_t n = samples.size();
    const std::size_t step = sample_rate / kTargetRate;
    // Frames round up, then steps round down, as in the two separate functions: 9 stereo samples
    // at 48 kHz make 5 frames and 5 / 3 = 1 output.
    std::vector<std::int16_t> out((n + width - 1) / width / step);
    // `first` must lie below n, or the divisor would be 0. The callers' index i * step names an
    // existing frame, which holds at least one sample.
    auto mean = [&](std::size_t first) {
        const std::size_t end = std::min(n, first + width);
        std::int32_t sum = 0;
        for (std::size_t k = first; k < end; ++k) sum += samples[k];
        return static_cast<std::int16_t>(sum / static_cast<std::int32_t>(end - first));
    };
    std::size_t i = 0;
    // Whole frames of one or two channels divide by a constant: no division instruction.
    if (width == 1) {
        for (; i < out.size(); ++i) out[i] = samples[i * step];
    } else if (width == 2 && n >= 2) {
        // Counts the kept frames that have both samples: 7 samples at 16 kHz give 5 / 2 + 1 = 3 of
        // 4 outputs. The minimum matters when the last step is incomplete: 8 samples at 48 kHz
        // give 2 here but only 1 output.
        const std::size_t whole = std::min(out.size(), (n - 2) / (2 * step) + 1);
        const std::int16_t* frame = samples.data();
        for (; i < whole; ++i, frame += 2 * step)
            out[i] = static_cast<std::int16_t>((std::int32_t{frame[0]} + frame[1]) / 2);
    }
    // Takes what the loops above left: a short last stereo frame, or the whole output for three or
    // more channels.
    for (; i < out.size(); ++i) out[i] = mean(i * step * width);
    return out;
}

}  // namespace zemlo::asr
