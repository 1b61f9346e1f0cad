/*
 * Plays the part of an audio backend without any hardware. Each step of an opening, from finding
 * the device to play, first consults the current script, which can make it throw, fail or succeed.
 * A built stream owns a StreamCore, whose thread runs the callbacks; play publishes that core in
 * Shared, where deliver and fail_stream find it and block until their event is handled. Host,
 * devices and streams share one Shared, guarded by its own mutex, so devices and streams may
 * outlive the host.
 */
#include "audio/fake_capture.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <stdexcept>
#include <thread>

namespace zemlo::audio {

namespace {

using Step = FakeCaptureHost::Step;

// The capture side of one fake stream: a thread that runs the callbacks for queued events.
class StreamCore {
public:
    StreamCore(DataCallback data, ErrorCallback error)
        : data_(std::move(data)), error_(std::move(error)) {
        thread_ = std::thread([this] { loop(); });
        pthread_setname_np(thread_.native_handle(), "fake-capture");
    }

    void play() {
        std::lock_guard lk(mu_);
        playing_ = true;
    }

    // Queues an event and waits until the capture thread has handled it.
    bool run(std::variant<FakeBlock, std::string> event) {
        // Tickets number the events in queue order. With two events queued and handled, the next
        // gets ticket 3 and its caller sleeps until handled_ reaches 3. A callback must not call
        // this on its own stream: handled_ grows only after the callback returns, so the wait
        // would not end.
        std::unique_lock lk(mu_);
        if (!playing_ || stopping_) return false;
        const std::uint64_t ticket = ++queued_;
        events_.push_back(std::move(event));
        cv_.notify_all();
        cv_.wait(lk, [&] { return handled_ >= ticket || stopping_; });
        // A stop can end the wait early; the result then tells whether this event was still
        // handled.
        return handled_ >= ticket;
    }

    // Ends the thread, then drops the callbacks (and what they hold).
    void stop() {
        {
            std::lock_guard lk(mu_);
            stopping_ = true;
        }
        cv_.notify_all();
        // Joining first means the callbacks are neither running nor read when they are replaced
        // below. So this must not be called from a callback, and only once per core, since a
        // joined thread can't be joined again.
        thread_.join();
        data_ = DataCallback{};
        error_ = nullptr;
    }

private:
    void loop() {
        std::unique_lock lk(mu_);
        for (;;) {
            cv_.wait(lk, [&] { return stopping_ || !events_.empty(); });
            // Events still queued at a stop are dropped, not delivered.
            if (stopping_) return;
            auto event = std::move(events_.front());
            events_.pop_front();
            // Callbacks run without the lock, so that play and stop can take mu_ while one is
            // busy.
            lk.unlock();
            handle(event);
            lk.lock();
            ++handled_;
            cv_.notify_all();
        }
    }

    void handle(const std::variant<FakeBlock, std::string>& event) {
        if (const auto* error = std::get_if<std::string>(&event)) {
            error_(*error);
            return;
        }
        const auto& block = std::get<FakeBlock>(event);
        const bool delivered = std::visit(
            [&](const auto& samples) {
                using T = typename std::decay_t<decltype(samples)>::value_type;
                // The block's element type picks the callback. A block of std::int16_t for a
                // stream built with a float callback finds no match and becomes a stream error;
                // run still returns true, because the event was handled.
                auto* callback = std::get_if<SampleCallback<T>>(&data_);
                if (callback == nullptr) return false;
                (*callback)(std::span<const T>(samples));
                return true;
            },
            block);
        if (!delivered) error_("fake capture: block of another sample type than the stream's");
    }

    DataCallback data_;
    ErrorCallback error_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::variant<FakeBlock, std::string>> events_;
    std::uint64_t queued_ = 0;
    std::uint64_t handled_ = 0;
    bool playing_ = false;
    bool stopping_ = false;
    std::thread thread_;  // last: started once the members above exist
};

void throw_fault(const std::string& text) {
    // An int is not caught by a handler for std::exception.
    if (text.empty()) throw 42;  // a fault without any text
    throw std::runtime_error(text);
}

}  // namespace

struct FakeCaptureHost::Shared {
    mutable std::mutex mu;
    Script script;
    // Weak, so a destroyed stream is not kept alive from here. The stream played last replaces an
    // earlier one.
    std::weak_ptr<StreamCore> playing;
    int built = 0;
    int alive = 0;

    // Returns a copy, so callers use the script without holding mu. Each step reads it anew, and a
    // set_script between two steps affects the later one.
    Script current() const {
        std::lock_guard lk(mu);
        return script;
    }
    void maybe_throw(Step step) const {
        const Script s = current();
        if (s.throw_at == step) throw_fault(s.throw_text);
    }
};

namespace {

class FakeStream final : public InputStream {
public:
    FakeStream(std::shared_ptr<FakeCaptureHost::Shared> shared, std::shared_ptr<StreamCore> core)
        : shared_(std::move(shared)), core_(std::move(core)) {}

    ~FakeStream() override {
        // The callbacks are gone before the count drops, so whoever sees streams_alive fall knows
        // that the stream's callbacks are released.
        core_->stop();
        std::lock_guard lk(shared_->mu);
        --shared_->alive;
    }

    Result<void> play() override {
        shared_->maybe_throw(Step::Play);
        const auto script = shared_->current();
        if (script.play_error) return make_error(*script.play_error);
        // The core is set playing before it is published; a deliver that finds it is therefore not
        // refused for being too early.
        core_->play();
        std::lock_guard lk(shared_->mu);
        shared_->playing = core_;
        return ok();
    }

private:
    std::shared_ptr<FakeCaptureHost::Shared> shared_;
    std::shared_ptr<StreamCore> core_;
};

class FakeDevice final : public InputDevice {
public:
    explicit FakeDevice(std::shared_ptr<FakeCaptureHost::Shared> shared)
        : shared_(std::move(shared)) {}

    Result<std::string> name() const override {
        shared_->maybe_throw(Step::Name);
        return shared_->current().name;
    }

    Result<InputConfig> default_input_config() const override {
        shared_->maybe_throw(Step::Config);
        return shared_->current().config;
    }

    Result<std::unique_ptr<InputStream>> build_input_stream(const StreamConfig&, DataCallback data,
                                                            ErrorCallback error) override {
        // Scripted failures come before the core exists, so they start no thread and change
        // neither count.
        shared_->maybe_throw(Step::Build);
        if (auto e = shared_->current().build_error) return make_error(*e);
        auto core = std::make_shared<StreamCore>(std::move(data), std::move(error));
        {
            std::lock_guard lk(shared_->mu);
            ++shared_->built;
            ++shared_->alive;
        }
        return std::unique_ptr<InputStream>(std::make_unique<FakeStream>(shared_, std::move(core)));
    }

private:
    std::shared_ptr<FakeCaptureHost::Shared> shared_;
};

}  // namespace

FakeCaptureHost::FakeCaptureHost() : shared_(std::make_shared<Shared>()) {}
FakeCaptureHost::~FakeCaptureHost() = default;

void FakeCaptureHost::set_script(Script script) {
    std::lock_guard lk(shared_->mu);
    shared_->script = std::move(script);
}

std::unique_ptr<InputDevice> FakeCaptureHost::default_input_device() {
    shared_->maybe_throw(Step::DefaultDevice);
    if (!shared_->current().has_device) return nullptr;
    return std::make_unique<FakeDevice>(shared_);
}

bool FakeCaptureHost::deliver(FakeBlock block) {
    std::shared_ptr<StreamCore> core;
    {
        std::lock_guard lk(shared_->mu);
        // The shared_ptr keeps the core alive during run even if the stream is destroyed
        // meanwhile. The mutex is released first, because run blocks until the callback is done
        // and that callback may use this host.
        core = shared_->playing.lock();
    }
    return core && core->run(std::move(block));
}

bool FakeCaptureHost::fail_stream(std::string error) {
    std::shared_ptr<StreamCore> core;
    {
        std::lock_guard lk(shared_->mu);
        core = shared_->playing.lock();
    }
    return core && core->run(std::move(error));
}

int FakeCaptureHost::streams_built() const {
    std::lock_guard lk(shared_->mu);
    return shared_->built;
}

int FakeCaptureHost::streams_alive() const {
    std::lock_guard lk(shared_->mu);
    return shared_->alive;
}

}  // namespace zemlo::audio
