#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/result.h"

// The PulseAudio backend's connection to the server (a threaded main loop with one context) and
// its bounded waits. Only the backend (pulse_capture.cpp) and its tests use it.
namespace zemlo::audio {

// The moment by which the server must have answered. One covers a whole opening of the
// microphone, so a server that answers slowly cannot stretch it wait by wait.
struct PulseDeadline {
    const MonotonicClock* clock = nullptr;
    MonotonicClock::time_point at;

    static PulseDeadline after(std::chrono::milliseconds limit, const MonotonicClock& clock);
    // What is left of it; 0 once it has passed.
    pa_usec_t remaining() const;
};

class PulseConnection {
public:
    static Result<std::unique_ptr<PulseConnection>> open(const char* thread_name,
                                                         const PulseDeadline& deadline);

    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;
    // Joins the loop thread: no callback of this connection runs afterwards.
    ~PulseConnection();

    void lock() { pa_threaded_mainloop_lock(loop_); }
    void unlock() { pa_threaded_mainloop_unlock(loop_); }
    void signal() { pa_threaded_mainloop_signal(loop_, 0); }
    pa_context* context() const { return context_; }

    std::string error_text() const { return pa_strerror(pa_context_errno(context_)); }

    // With the loop locked: waits until `done` holds; fails when the connection is lost or the
    // deadline passes first.
    [[nodiscard]] Result<void> wait(const std::function<bool()>& done,
                                    const PulseDeadline& deadline);

    // Called on the loop thread when the connection fails after it was ready. Assigned only with
    // the loop locked, since the loop thread reads it.
    std::function<void(const std::string&)> on_lost;

private:
    PulseConnection() = default;

    static void on_state(pa_context* c, void* user);
    static void on_deadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* user);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    bool started_ = false;
    bool was_ready_ = false;
    bool timed_out_ = false;
};

// With the loop locked: runs `op` to its end. An operation given up (deadline passed, connection
// lost) is cancelled before this returns, so its callback never runs afterwards and the data it
// was given may go.
[[nodiscard]] Result<void> finish(PulseConnection& c, pa_operation* op,
                                  const PulseDeadline& deadline);

}  // namespace zemlo::audio
