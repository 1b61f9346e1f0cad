#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/clock.h"

namespace zemlo {

// An unbounded first-in-first-out channel with many senders and one receiver. A send fails once
// the receiver is gone; a receive ends once every sender is gone and the queue is empty.
template <class T>
class Channel {
    struct State {
        std::mutex mu;
        std::condition_variable cv;
        std::deque<T> queue;
        std::size_t senders = 0;
        bool receiver_alive = true;
    };

public:
    class Sender {
    public:
        explicit Sender(std::shared_ptr<State> s) : s_(std::move(s)) { attach(); }
        Sender(const Sender& o) : s_(o.s_) { attach(); }
        Sender(Sender&& o) noexcept : s_(std::move(o.s_)) {}
        Sender& operator=(Sender o) noexcept {
            std::swap(s_, o.s_);
            return *this;
        }
        ~Sender() { detach(); }

        // False when the receiver is gone; the value is dropped then.
        bool send(T value) const {
            {
                std::lock_guard lk(s_->mu);
                if (!s_->receiver_alive) return false;
                s_->queue.push_back(std::move(value));
            }
            s_->cv.notify_one();
            return true;
        }

    private:
        void attach() {
            if (!s_) return;
            std::lock_guard lk(s_->mu);
            ++s_->senders;
        }
        void detach() {
            if (!s_) return;
            {
                std::lock_guard lk(s_->mu);
                --s_->senders;
            }
            s_->cv.notify_all();
            s_.reset();
        }
        std::shared_ptr<State> s_;
    };

    class Receiver {
    public:
        explicit Receiver(std::shared_ptr<State> s) : s_(std::move(s)) {}
        Receiver(Receiver&&) noexcept = default;
        Receiver& operator=(Receiver&&) noexcept = default;
        Receiver(const Receiver&) = delete;
        Receiver& operator=(const Receiver&) = delete;
        ~Receiver() {
            if (!s_) return;
            std::deque<T> dropped;  // destroyed outside the lock: values may own reply channels
            std::lock_guard lk(s_->mu);
            s_->receiver_alive = false;
            dropped.swap(s_->queue);
        }

        // Blocks for the next value; nothing once every sender is gone and the queue is empty.
        std::optional<T> recv() {
            std::unique_lock lk(s_->mu);
            s_->cv.wait(lk, [&] { return !s_->queue.empty() || s_->senders == 0; });
            return pop();
        }

        // As recv, and also nothing once `deadline` has come on `clock` with the queue empty.
        std::optional<T> recv_until(MonotonicClock& clock, MonotonicClock::time_point deadline) {
            std::unique_lock lk(s_->mu);
            while (s_->queue.empty() && s_->senders != 0 && clock.now() < deadline)
                clock.wait_until(s_->cv, lk, deadline);
            return pop();
        }

    private:
        // With the lock held.
        std::optional<T> pop() {
            std::optional<T> value;
            if (s_->queue.empty()) return value;
            value.emplace(std::move(s_->queue.front()));
            s_->queue.pop_front();
            return value;
        }

        std::shared_ptr<State> s_;
    };

    static std::pair<Sender, Receiver> make() {
        auto s = std::make_shared<State>();
        return {Sender(s), Receiver(s)};
    }
};

}  // namespace zemlo
