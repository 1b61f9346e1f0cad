// Voice input: the capture callback on one 10 ms block of 48 kHz stereo floats beside the bare
// conversion loop, and 10 s of 48 kHz stereo from the recording to the signed request body beside
// OpenSSL's Base64 and SHA-256 of the same WAV bytes.

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "asr/tc3.h"
#include "asr/transcribe.h"
#include "audio/recorder.h"

namespace {

using namespace zemlo;

constexpr std::size_t kBlock = 480 * 2;              // 10 ms of 48 kHz stereo
constexpr std::size_t kTenSeconds = 48000 * 2 * 10;  // samples
constexpr std::int64_t kTimestamp = 1735774200;

std::vector<float> block_of_floats() {
    std::vector<float> block(kBlock);
    for (std::size_t i = 0; i < kBlock; ++i)
        block[i] = std::sin(static_cast<float>(i) * 0.01f) * 0.8f;
    return block;
}

// Runs `subject` and `baseline` `per_round` times each, in turn, once per benchmark iteration,
// so both see the same load on this shared machine; reports each one's median time per call
// and their ratio.
template <class Subject, class Baseline>
void interleaved(benchmark::State& state, int per_round, Subject subject, Baseline baseline) {
    std::vector<double> subject_us;
    std::vector<double> baseline_us;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < per_round; ++i) subject();
        const auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < per_round; ++i) baseline();
        const auto t2 = std::chrono::steady_clock::now();
        subject_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() /
                             per_round);
        baseline_us.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count() /
                              per_round);
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    state.counters["subject_median_us"] = median(subject_us);
    state.counters["baseline_median_us"] = median(baseline_us);
    state.counters["ratio"] = median(subject_us) / median(baseline_us);
}

// One 10 ms block through the capture callback (lock, append) beside the bare conversion of the
// same block into a preallocated array. The buffer keeps its room after 10 s, as a long
// recording's does once grown.
void BM_VoiceSampleBlockVsBareConversion(benchmark::State& state) {
    const auto block = block_of_floats();
    audio::SampleBuffer buffer;
    std::vector<std::int16_t> bare(kTenSeconds);
    std::size_t at = 0;
    interleaved(
        state, 1000,
        [&] {
            audio::on_sample_block<float>(buffer, block);
            if (buffer.samples.size() >= kTenSeconds) buffer.samples.clear();
        },
        [&] {
            audio::convert_block(block.data(), block.size(), bare.data() + at);
            benchmark::ClobberMemory();
            at = at + kBlock >= kTenSeconds ? 0 : at + kBlock;
        });
    state.SetLabel("target <= 1.5x");
}
BENCHMARK(BM_VoiceSampleBlockVsBareConversion)->Iterations(300)->UseManualTime();

audio::RecordedAudio ten_seconds() {
    audio::RecordedAudio audio;
    audio.sample_rate = 48000;
    audio.channels = 2;
    audio.samples.resize(kTenSeconds);
    for (std::size_t i = 0; i < kTenSeconds; ++i)
        audio.samples[i] = static_cast<std::int16_t>((i * 7919) % 65536 - 32768);
    return audio;
}

std::string bench_path() {
    static std::atomic<int> serial{0};
    return (std::filesystem::temp_directory_path() /
            fmt::format("zemlo-bench-{}-{}.wav", ::getpid(), serial++))
        .string();
}

// What stop_voice_input does between the recorder's answer and the request (mix, resample, write
// the file, read it back, build the body, sign it) beside OpenSSL's Base64 and SHA-256 of the
// same WAV bytes.
void BM_VoiceSignedBodyVsBase64AndSha256(benchmark::State& state) {
    const auto audio = ten_seconds();
    const std::string sample_path = bench_path();
    (void)asr::write_recording(audio, sample_path);
    const std::string wav = asr::read_recording(sample_path).value();
    ::unlink(sample_path.c_str());
    std::string base64(4 * ((wav.size() + 2) / 3) + 1, '\0');
    unsigned char digest[SHA256_DIGEST_LENGTH];
    interleaved(
        state, 1,
        [&] {
            const std::string path = bench_path();
            if (!asr::write_recording(audio, path).ok()) state.SkipWithError("cannot write");
            const std::string bytes = asr::read_recording(path).value();
            ::unlink(path.c_str());
            const std::string body = asr::request_body(bytes);
            auto auth = asr::tc3_authorization("id", "key", kTimestamp, body, "asr.speech.example");
            benchmark::DoNotOptimize(body);
            benchmark::DoNotOptimize(auth);
        },
        [&] {
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                            reinterpret_cast<const unsigned char*>(wav.data()),
                            static_cast<int>(wav.size()));
            SHA256(reinterpret_cast<const unsigned char*>(wav.data()), wav.size(), digest);
            benchmark::DoNotOptimize(base64.data());
            benchmark::DoNotOptimize(digest);
        });
    state.SetLabel("target <= 2x");
}
BENCHMARK(BM_VoiceSignedBodyVsBase64AndSha256)->Iterations(400)->UseManualTime();

}  // namespace
