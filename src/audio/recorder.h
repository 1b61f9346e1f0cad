#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "audio/capture.h"
#include "core/channel.h"
#include "core/clock.h"
#include "core/oneshot.h"
#include "core/result.h"
#include "core/unique_function.h"

// The recorder: one long-lived thread ("zemlo-audio") owns the microphone and serves Start and
// Stop requests from one process-wide channel, one at a time in arrival order.
namespace zemlo::audio {

struct RecordedAudio {
    std::vector<std::int16_t> samples;  // interleaved frames of `channels` samples
    std::uint32_t sample_rate = 0;
    std::uint16_t channels = 0;
};

struct RecorderCommand {
    struct Start {
        OneShot<Result<void>>::Sender reply;
    };
    struct Stop {
        OneShot<Result<RecordedAudio>>::Sender reply;
    };
    std::variant<Start, Stop> request;
};

using CommandChannel = Channel<RecorderCommand>;

// The samples of one recording, shared by the capture thread (appending) and the worker.
struct SampleBuffer {
    std::mutex mu;
    std::vector<std::int16_t> samples;
};

struct ActiveRecording {
    std::unique_ptr<InputStream> stream;
    std::shared_ptr<SampleBuffer> buffer;
    std::uint32_t sample_rate = 0;
    std::uint16_t channels = 0;
};

// Starts a detached thread running the task; fails with the system's reason.
using ThreadStarter = Result<void> (*)(UniqueFunction<void()> task);
[[nodiscard]] Result<void> start_recorder_thread(UniqueFunction<void()> task);

// Creates the channel and the detached worker thread. A thread that cannot be created fails with
// "无法启动录音线程: {reason}", logged too; the program goes on.
[[nodiscard]] Result<CommandChannel::Sender> spawn_recorder(
    ThreadStarter start = start_recorder_thread);

// The process-wide sending end; the first use starts the worker (spawn_recorder). When the worker
// cannot start, that use fails and the next one tries again.
class RecorderCommands {
public:
    explicit RecorderCommands(ThreadStarter start = start_recorder_thread) : start_(start) {}
    [[nodiscard]] Result<CommandChannel::Sender> get();

private:
    std::mutex mu_;
    std::optional<CommandChannel::Sender> sender_;  // set once started, never dropped
    ThreadStarter start_;
};
extern RecorderCommands RECORDER_COMMANDS;

// A recording nobody stops (the page went away while the user was talking) ends after this long,
// so that it neither grows without bound nor refuses every later start.
inline constexpr std::chrono::minutes kUnstoppedRecordingLimit{5};

// The worker loop: answers every request exactly once until every sender is gone, and ends a
// recording that has run for kUnstoppedRecordingLimit on `clock`.
void recorder_worker(CommandChannel::Receiver commands, MonotonicClock& clock = monotonic_clock());

// Opens the default input device of `host` and starts capture.
[[nodiscard]] Result<ActiveRecording> begin_stream(CaptureHost& host);

// Sample conversion to signed 16-bit. Floats are scaled by 32768, clamped and truncated toward
// zero; NaN gives 0.
inline std::int16_t to_i16(float sample) {
    // Written without branches: the capture callback runs this for every sample. NaN passes
    // both clamps unchanged and is then told apart by v == v.
    const float scaled = sample * 32768.0f;
    const float low = scaled < -32768.0f ? -32768.0f : scaled;
    const float v = low > 32767.0f ? 32767.0f : low;
    const auto whole = static_cast<std::int32_t>(v == v ? v : 0.0f);
    return static_cast<std::int16_t>(whole);
}
inline std::int16_t to_i16(std::int16_t sample) {
    return sample;
}
inline std::int16_t to_i16(std::uint16_t sample) {
    return static_cast<std::int16_t>(sample ^ 0x8000u);
}

// Converts `n` samples into `out`. Runs of eight let the compiler use vector instructions.
template <class T>
void convert_block(const T* in, std::size_t n, std::int16_t* out) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        for (std::size_t k = 0; k < 8; ++k) out[i + k] = to_i16(in[i + k]);
    }
    for (; i < n; ++i) out[i] = to_i16(in[i]);
}

// The data callback: appends one block, converted, under the buffer's lock.
template <class T>
void on_sample_block(SampleBuffer& buffer, std::span<const T> block) {
    std::lock_guard lk(buffer.mu);
    auto& out = buffer.samples;
    const std::size_t old = out.size();
    const std::size_t need = old + block.size();
    // At most one growth per block, amortised so that a long recording is not copied per block.
    if (need > out.capacity()) out.reserve(std::max(need, out.capacity() * 2));
    out.resize(need);
    convert_block(block.data(), block.size(), out.data() + old);
}

void on_stream_error(const std::string& error);

// The requester's sides, over a given channel (tests use channels of their own).
[[nodiscard]] Result<void> request_start(const CommandChannel::Sender& commands);
[[nodiscard]] Result<RecordedAudio> request_stop(const CommandChannel::Sender& commands);

// `start_voice_input`'s work: logs, sends Start over RECORDER_COMMANDS and waits.
[[nodiscard]] Result<void> start_recording();

}  // namespace zemlo::audio
