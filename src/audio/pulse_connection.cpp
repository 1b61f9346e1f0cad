/*
 * Runs a PulseAudio context on a threaded main loop and turns its asynchronous replies into
 * blocking calls with a deadline. open returns once the context is ready; after that a caller
 * takes the lock, starts an operation and gives it to finish, which sleeps in wait until a
 * callback signals. State changes and the deadline timer arrive on the loop thread under that same
 * lock.
 */
#include "audio/pulse_connection.h"

namespace zemlo::audio {

PulseDeadline PulseDeadline::after(std::chrono::milliseconds limit, const MonotonicClock& clock) {
    return {&clock, clock.now() + limit};
}

pa_usec_t PulseDeadline::remaining() const {
    // The cast truncates, so less than one microsecond left counts as 0, which wait treats as
    // spent. Negative values must not reach the unsigned pa_usec_t, where they would become huge.
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(at - clock->now());
    return left.count() > 0 ? static_cast<pa_usec_t>(left.count()) : 0;
}

Result<std::unique_ptr<PulseConnection>> PulseConnection::open(const char* thread_name,
                                                               const PulseDeadline& deadline) {
    std::unique_ptr<PulseConnection> c(new PulseConnection());
    c->loop_ = pa_threaded_mainloop_new();
    if (c->loop_ == nullptr) return make_error("cannot create a PulseAudio main loop");
    pa_threaded_mainloop_set_name(c->loop_, thread_name);
    c->context_ = pa_context_new(pa_threaded_mainloop_get_api(c->loop_), "Zemlo");
    if (c->context_ == nullptr) return make_error("cannot create a PulseAudio context");
    pa_context_set_state_callback(c->context_, &PulseConnection::on_state, c.get());
    if (pa_context_connect(c->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return make_error(c->error_text());
    if (pa_threaded_mainloop_start(c->loop_) < 0)
        return make_error("cannot start the PulseAudio main loop");
    // Tells the destructor to lock and to stop the thread. Earlier returns leave it false, and
    // only what was created so far is released.
    c->started_ = true;
    c->lock();
    auto ready =
        c->wait([&] { return pa_context_get_state(c->context_) == PA_CONTEXT_READY; }, deadline);
    c->unlock();
    if (!ready) return ready.take_error();
    return c;
}

PulseConnection::~PulseConnection() {
    if (context_ != nullptr) {
        if (started_) lock();
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        if (started_) unlock();
    }
    // Needs the lock released, since it joins the loop thread. The context goes next, before the
    // loop whose API it uses.
    if (started_) pa_threaded_mainloop_stop(loop_);
    if (context_ != nullptr) pa_context_unref(context_);
    if (loop_ != nullptr) pa_threaded_mainloop_free(loop_);
}

Result<void> PulseConnection::wait(const std::function<bool()>& done,
                                   const PulseDeadline& deadline) {
    // A deadline already spent fails every later step, however fast the server would answer it.
    timed_out_ = deadline.remaining() == 0;
    if (timed_out_) return make_error("PulseAudio server did not answer in time");
    pa_time_event* timer = pa_context_rttime_new(context_, pa_rtclock_now() + deadline.remaining(),
                                                 &PulseConnection::on_deadline, this);
    Result<void> result;
    for (;;) {
        // Tested first, so an answer that is already there wins over a timeout or a lost
        // connection.
        if (done()) break;
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
            result = make_error(error_text());
            break;
        }
        if (timed_out_) {
            result = make_error("PulseAudio server did not answer in time");
            break;
        }
        // Gives up the lock while asleep, so the caller must hold it. Any signal wakes it, hence
        // the loop.
        pa_threaded_mainloop_wait(loop_);
    }
    if (timer != nullptr) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
    return result;
}

void PulseConnection::on_state(pa_context* c, void* user) {
    auto* self = static_cast<PulseConnection*>(user);
    const pa_context_state_t state = pa_context_get_state(c);
    if (state == PA_CONTEXT_READY) self->was_ready_ = true;
    // Failures while connecting are returned by wait instead.
    if ((state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) && self->was_ready_ &&
        self->on_lost)
        self->on_lost(self->error_text());
    self->signal();
}

void PulseConnection::on_deadline(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                                  void* user) {
    auto* self = static_cast<PulseConnection*>(user);
    self->timed_out_ = true;
    self->signal();
}

Result<void> finish(PulseConnection& c, pa_operation* op, const PulseDeadline& deadline) {
    if (op == nullptr) return make_error(c.error_text());
    // A cancelled operation also counts as ended, so success doesn't prove that the callback ran;
    // callers check what it stored.
    auto done =
        c.wait([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; }, deadline);
    // A reply that comes after this would otherwise run the callback on data that is gone.
    if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_operation_cancel(op);
    pa_operation_unref(op);
    return done;
}

}  // namespace zemlo::audio
