/*
 * Hands one value from one thread to another through a heap state that both ends share. The sender
 * either sends or is destroyed; both routes set `closed` under the mutex and then wake the
 * receiver, whose wait() tests that flag and not the value.
 */
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace zemlo {

// A one-value channel whose receiver learns when the sender was dropped without sending.
template <class T>
class OneShot {
    struct State {
        std::mutex mu;
        std::condition_variable cv;
        std::optional<T> value;
        bool closed = false;
    };

public:
    class Sender {
    public:
        explicit Sender(std::shared_ptr<State> s) : s_(std::move(s)) {}
        Sender(Sender&&) noexcept = default;
        Sender& operator=(Sender&&) noexcept = default;
        Sender(const Sender&) = delete;
        Sender& operator=(const Sender&) = delete;
        ~Sender() { close(); }

        void send(T v) {
            if (!s_) return;
            {
                std::lock_guard lk(s_->mu);
                // The value goes in before `closed` is set, under the same lock, so a receiver
                // that sees the flag also sees the value.
                if (!s_->closed) s_->value.emplace(std::move(v));
                s_->closed = true;
            }
            s_->cv.notify_all();
            // Letting go of the state turns a second send(), and the destructor's close(), into a
            // no-op.
            s_.reset();
        }

    private:
        void close() {
            if (!s_) return;
            {
                std::lock_guard lk(s_->mu);
                s_->closed = true;
            }
            s_->cv.notify_all();
            s_.reset();
        }
        std::shared_ptr<State> s_;
    };

    class Receiver {
    public:
        explicit Receiver(std::shared_ptr<State> s) : s_(std::move(s)) {}
        // Blocks until a value arrives (returned) or the sender is gone (nothing).
        std::optional<T> wait() {
            std::unique_lock lk(s_->mu);
            // The predicate handles a sender that finished before wait() began, as well as
            // spurious wakeups.
            s_->cv.wait(lk, [&] { return s_->closed; });
            return std::move(s_->value);
        }

    private:
        std::shared_ptr<State> s_;
    };

    static std::pair<Sender, Receiver> make() {
        auto s = std::make_shared<State>();
        return {Sender(s), Receiver(s)};
    }
};

}  // namespace zemlo
