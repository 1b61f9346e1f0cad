/*
 * Gives sample formats and the buffer size their printed names and holds the capture host shared
 * by the whole process. The slot starts empty: capture_host fills it with a PulseAudio host on the
 * first call unless install_capture_host was there before, and both work under host_mu.
 */
#include "audio/capture.h"

#include <mutex>

namespace zemlo::audio {

std::string_view sample_format_name(SampleFormat format) {
    switch (format) {
        case SampleFormat::I8:
            return "I8";
        case SampleFormat::I16:
            return "I16";
        case SampleFormat::I32:
            return "I32";
        case SampleFormat::I64:
            return "I64";
        case SampleFormat::U8:
            return "U8";
        case SampleFormat::U16:
            return "U16";
        case SampleFormat::U32:
            return "U32";
        case SampleFormat::U64:
            return "U64";
        case SampleFormat::F32:
            return "F32";
        case SampleFormat::F64:
            return "F64";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

std::string_view buffer_size_name(BufferSize) {
    return "Default";
}

namespace {

std::mutex host_mu;
std::shared_ptr<CaptureHost> installed_host;

}  // namespace

std::shared_ptr<CaptureHost> capture_host() {
    std::lock_guard lk(host_mu);
    if (!installed_host) installed_host = make_pulse_capture_host();
    return installed_host;
}

// A null host empties the slot, so the next capture_host call makes a PulseAudio host again.
void install_capture_host(std::shared_ptr<CaptureHost> host) {
    std::lock_guard lk(host_mu);
    installed_host = std::move(host);
}

}  // namespace zemlo::audio
