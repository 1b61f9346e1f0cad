#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/clock.h"
#include "core/result.h"

// The audio-capture interface the recorder relies on: the default input device, its name and
// default configuration, input streams that deliver typed sample blocks and errors on a capture
// thread of their own, play, and stop by destroying the stream. Backends: PulseAudio
// (pulse_capture.cpp) and a scriptable fake (fake_capture.h).
namespace zemlo::audio {

enum class SampleFormat { I8, I16, I32, I64, U8, U16, U32, U64, F32, F64 };

// "I8" ... "F64".
std::string_view sample_format_name(SampleFormat format);

struct InputConfig {
    std::uint32_t sample_rate = 0;
    std::uint16_t channels = 0;
    SampleFormat format = SampleFormat::I16;
};

// Streams always ask for the backend's own buffer size; printed "Default".
enum class BufferSize { Default };
std::string_view buffer_size_name(BufferSize size);

struct StreamConfig {
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
    BufferSize buffer_size = BufferSize::Default;
};

// One block of interleaved samples of the stream's type; the span is valid for the call only.
template <class T>
using SampleCallback = std::function<void(std::span<const T>)>;
// The alternative chosen is the sample type the stream captures.
using DataCallback = std::variant<SampleCallback<float>, SampleCallback<std::int16_t>,
                                  SampleCallback<std::uint16_t>>;
using ErrorCallback = std::function<void(const std::string& error)>;

class InputStream {
public:
    InputStream() = default;
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;
    // Stops capture and returns once the capture thread has ended; the callbacks are released
    // by then and never run again.
    virtual ~InputStream() = default;

    // Starts capture; nothing is delivered before.
    [[nodiscard]] virtual Result<void> play() = 0;
};

class InputDevice {
public:
    InputDevice() = default;
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;
    virtual ~InputDevice() = default;

    [[nodiscard]] virtual Result<std::string> name() const = 0;
    [[nodiscard]] virtual Result<InputConfig> default_input_config() const = 0;
    [[nodiscard]] virtual Result<std::unique_ptr<InputStream>> build_input_stream(
        const StreamConfig& config, DataCallback data, ErrorCallback error) = 0;
};

class CaptureHost {
public:
    CaptureHost() = default;
    CaptureHost(const CaptureHost&) = delete;
    CaptureHost& operator=(const CaptureHost&) = delete;
    virtual ~CaptureHost() = default;

    // The system's default capture device, or nothing.
    virtual std::unique_ptr<InputDevice> default_input_device() = 0;
};

// The host the recorder opens at each start: PulseAudio unless another one was installed.
std::shared_ptr<CaptureHost> capture_host();
void install_capture_host(std::shared_ptr<CaptureHost> host);

// PulseAudio. Opening the microphone, from the device query to play, waits for the server for at
// most `opening_limit` in all: it runs on the event-loop thread.
std::shared_ptr<CaptureHost> make_pulse_capture_host(
    std::chrono::milliseconds opening_limit = std::chrono::seconds(5),
    const MonotonicClock& clock = monotonic_clock());

}  // namespace zemlo::audio
