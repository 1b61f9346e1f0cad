/*
 * Runs voice capture on one worker thread and lets other threads drive it by message. A requester
 * takes the shared sender from RecorderCommands, sends a command with a one-shot reply inside, and
 * blocks until recorder_worker answers. The worker keeps the current recording in a local
 * optional, so starting, stopping and expiry need no lock of their own. The capture callback
 * shares just the SampleBuffer with the worker, under its mutex. Stopping drops the stream before
 * the samples are read, and that order must stay.
 */
#include "audio/recorder.h"

#include <pthread.h>

#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "core/log.h"

namespace zemlo::audio {

// Constructing this starts no thread; the first get() does.
RecorderCommands RECORDER_COMMANDS;

namespace {

void fail_open(const std::string& error) {
    logf("[voice] opening input device FAILED: {}", error);
}

void fail_build(const std::string& error) {
    logf("[voice] opening input device FAILED (build stream): {}", error);
}

// The callback holds its own reference to the buffer, so the samples stay valid for as long as the
// stream keeps the callback, whatever the worker has dropped by then.
template <class T>
DataCallback sample_callback(const std::shared_ptr<SampleBuffer>& buffer) {
    return SampleCallback<T>(
        [buffer](std::span<const T> block) { on_sample_block<T>(*buffer, block); });
}

// The text of a fault thrown out of begin_stream.
std::string fault_message(std::exception_ptr fault) {
    // Rethrowing is the way to learn the type behind an exception_ptr. A null char pointer gets
    // the fixed text, since building a std::string from null is undefined.
    try {
        std::rethrow_exception(std::move(fault));
    } catch (const std::exception& e) {
        return e.what();
    } catch (const std::string& text) {
        return text;
    } catch (const char* text) {
        return text != nullptr ? std::string(text) : std::string("<non-string panic payload>");
    } catch (...) {
        return "<non-string panic payload>";
    }
}

// Fills `active` only when the stream is open and playing. On every failure path it stays as it
// was, so a refused second start leaves the running recording alone.
Result<void> start(std::optional<ActiveRecording>& active) {
    if (active) return make_error("已在录音中");
    std::shared_ptr<CaptureHost> host = capture_host();
    // A placeholder, so that the result can be assigned inside the try block and read after it.
    Result<ActiveRecording> opened = make_error("");
    try {
        // An exception leaving the thread's function would end the whole program. Here it becomes
        // an ordinary error reply, and the worker goes on to the next request.
        opened = begin_stream(*host);
    } catch (...) {
        const std::string message = fault_message(std::current_exception());
        logf("[voice] begin_stream PANIC: {}", message);
        return make_error(fmt::format("打开麦克风 panic: {}", message));
    }
    if (!opened) return opened.take_error();
    active.emplace(opened.take());
    return ok();
}

// Takes the recording out of the state and drops its stream, which returns once the capture
// thread has ended: the buffer is the worker's alone afterwards.
ActiveRecording take_stopped(std::optional<ActiveRecording>& active) {
    // `active` must hold a recording; both callers are reached with one. Moving out of an optional
    // leaves it engaged, so without the reset the next start would be refused as already
    // recording.
    ActiveRecording taken = std::move(*active);
    active.reset();
    taken.stream.reset();
    return taken;
}

// Ends a recording that ran into kUnstoppedRecordingLimit; its samples are dropped.
void end_unstopped(std::optional<ActiveRecording>& active) {
    ActiveRecording taken = take_stopped(active);
    std::size_t samples = 0;
    {
        std::lock_guard lk(taken.buffer->mu);
        samples = taken.buffer->samples.size();
    }
    logf("[voice/audio] 录音已持续 {} 分钟仍未停止，已自动结束并丢弃 {} 个采样",
         kUnstoppedRecordingLimit.count(), samples);
}

// Hands over the samples exactly as captured: interleaved, at the device's own rate and channel
// count, which travel along because nothing here resamples or mixes. A recording stopped before
// its first block gives an empty sample list, not an error.
Result<RecordedAudio> stop(std::optional<ActiveRecording>& active) {
    if (!active) return make_error("当前未在录音");
    ActiveRecording taken = take_stopped(active);
    RecordedAudio audio;
    {
        std::lock_guard lk(taken.buffer->mu);
        audio.samples = taken.buffer->samples;
    }
    audio.sample_rate = taken.sample_rate;
    audio.channels = taken.channels;
    taken.buffer.reset();
    return audio;
}

}  // namespace

// The lock covers the spawn as well, so two first callers at once cannot start two workers. If
// spawn_recorder fails, ZTRY returns before emplace and sender_ stays empty, which is what makes
// the next call try again.
Result<CommandChannel::Sender> RecorderCommands::get() {
    std::lock_guard lk(mu_);
    if (!sender_) sender_.emplace(ZTRY(spawn_recorder(start_)));
    return *sender_;
}

// std::thread reports a failed creation by throwing std::system_error, turned into a Result here.
// The name is set from outside, so the task may already be running before it has it. After detach
// nobody can join the worker; it ends when its task returns.
Result<void> start_recorder_thread(UniqueFunction<void()> task) {
    try {
        std::thread worker([t = std::move(task)]() mutable { t(); });
        pthread_setname_np(worker.native_handle(), "zemlo-audio");
        worker.detach();
        return ok();
    } catch (const std::system_error& e) {
        return make_error(e.what());
    }
}

// The receiver moves into the thread's task, so the worker is its sole owner. A test can pass a
// `start` that fails or that runs the task in its own way.
Result<CommandChannel::Sender> spawn_recorder(ThreadStarter start) {
    auto [sender, receiver] = CommandChannel::make();
    // Voice input fails without the worker; the rest of the program goes on.
    auto started = start([rx = std::move(receiver)]() mutable { recorder_worker(std::move(rx)); });
    if (!started) {
        const std::string error = fmt::format("无法启动录音线程: {}", started.error());
        logf("[voice] {}", error);
        return make_error(error);
    }
    // A structured binding is not moved implicitly on return, hence the explicit move.
    return std::move(sender);
}

void recorder_worker(CommandChannel::Receiver commands, MonotonicClock& clock) {
    std::optional<ActiveRecording> active;
    MonotonicClock::time_point ends_at;
    for (;;) {
        // Idle, the worker sleeps until a command comes; while recording it also wakes at ends_at.
        // That timeout is what ends a recording when no further request arrives.
        auto command = active ? commands.recv_until(clock, ends_at) : commands.recv();
        // A recording past its limit ends before any request is served.
        if (active && clock.now() >= ends_at) {
            // With a start at minute 0, ends_at is minute 5. A Stop handled at 5:01 finds the
            // recording already discarded and is answered with the not-recording error; a Start
            // handled then opens a new one. With no command in hand the loop goes back to waiting.
            end_unstopped(active);
            if (!command) continue;
        }
        // No command and no expired recording means the senders are gone. Leaving the loop
        // destroys `active`, and with it any stream still open.
        if (!command) break;
        if (auto* start_request = std::get_if<RecorderCommand::Start>(&command->request)) {
            auto started = start(active);
            // Counted from the moment the stream is running, not from the request. A refused start
            // must not touch it, or repeated starts would keep an abandoned recording alive.
            if (started) ends_at = clock.now() + kUnstoppedRecordingLimit;
            start_request->reply.send(std::move(started));
        } else {
            auto& stop_request = std::get<RecorderCommand::Stop>(command->request);
            stop_request.reply.send(stop(active));
        }
    }
}

// Goes from device to configuration to stream to play, and returns at the first step that fails,
// after logging the text it returns. The locals own what was opened so far, so an early return
// releases it.
Result<ActiveRecording> begin_stream(CaptureHost& host) {
    log_line("[voice] opening input device...");
    std::unique_ptr<InputDevice> device = host.default_input_device();
    if (!device) {
        const std::string error = "未找到默认麦克风设备";
        fail_open(error);
        return make_error(error);
    }
    // The name serves the log alone, so failing to read it does not stop the opening.
    auto name = device->name();
    logf("[voice] default input device: {}", name ? name.value() : std::string("<unknown>"));

    auto config = device->default_input_config();
    if (!config) {
        const std::string error = fmt::format("读取麦克风配置失败: {}", config.error());
        fail_open(error);
        return make_error(error);
    }
    const InputConfig input = config.value();
    const StreamConfig stream_config{input.channels, input.sample_rate, BufferSize::Default};
    const std::string_view format = sample_format_name(input.format);
    logf("[voice] device config sample_rate={} channels={} format={} buffer={}", input.sample_rate,
         input.channels, format, buffer_size_name(stream_config.buffer_size));

    auto buffer = std::make_shared<SampleBuffer>();
    DataCallback data;
    // The device's format picks the conversion, and the buffer holds signed 16-bit samples in each
    // case. A float 0.5 becomes 16384, a signed sample stays as it is, and an unsigned 32768, the
    // midpoint, becomes 0.
    switch (input.format) {
        case SampleFormat::F32:
            data = sample_callback<float>(buffer);
            break;
        case SampleFormat::I16:
            data = sample_callback<std::int16_t>(buffer);
            break;
        case SampleFormat::U16:
            data = sample_callback<std::uint16_t>(buffer);
            break;
        default: {
            const std::string error = fmt::format("不支持的采样格式: {}", format);
            fail_build(error);
            return make_error(error);
        }
    }
    auto built = device->build_input_stream(stream_config, std::move(data), &on_stream_error);
    if (!built) {
        const std::string error = fmt::format("创建麦克风输入流失败: {}", built.error());
        fail_build(error);
        return make_error(error);
    }
    std::unique_ptr<InputStream> stream = built.take();
    // A built stream delivers nothing useful until it plays. When that fails it is dropped first,
    // so the device is let go before the error is reported.
    if (auto played = stream->play(); !played) {
        stream.reset();
        const std::string error = fmt::format("启动麦克风流失败: {}", played.error());
        fail_open(error);
        return make_error(error);
    }
    logf("[voice/audio] 开始录音 sample_rate={} channels={} format={}", input.sample_rate,
         input.channels, format);
    return ActiveRecording{std::move(stream), std::move(buffer), input.sample_rate, input.channels};
}

// Logs and leaves the recording active: a later stop still returns what was captured up to then.
void on_stream_error(const std::string& error) {
    logf("[voice/audio] 流错误: {}", error);
}

namespace {

// Sends one request with a fresh reply channel and waits for the answer without a deadline. The
// outer error is the channel's (worker gone, reply dropped); the inner result is the worker's.
template <class Request, class Reply>
Result<Result<Reply>> request(const CommandChannel::Sender& commands, const char* unanswered) {
    auto [reply, answer] = OneShot<Result<Reply>>::make();
    if (!commands.send(RecorderCommand{Request{std::move(reply)}}))
        return make_error("录音线程已退出");
    // The worker serves one request at a time, so this wait also includes the requests queued
    // earlier and, for a start, the whole opening of the device.
    auto result = answer.wait();
    if (!result) return make_error(unanswered);
    return std::move(*result);
}

}  // namespace

Result<void> request_start(const CommandChannel::Sender& commands) {
    // ZTRY passes on the channel's error and leaves the worker's own result, so the log line below
    // covers just the latter. The extra parentheses keep the comma between the template arguments
    // from splitting the macro's argument.
    auto started = ZTRY((request<RecorderCommand::Start, void>(commands, "等待开始录音响应超时")));
    if (!started) logf("[voice] opening input device FAILED (worker): {}", started.error());
    return started;
}

Result<RecordedAudio> request_stop(const CommandChannel::Sender& commands) {
    return ZTRY((request<RecorderCommand::Stop, RecordedAudio>(commands, "等待停止录音响应超时")));
}

Result<void> start_recording() {
    log_line("[voice] start_recording called");
    log_line("[voice] opening input device...");
    return request_start(ZTRY(RECORDER_COMMANDS.get()));
}

}  // namespace zemlo::audio
