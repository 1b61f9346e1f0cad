#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "core/clock.h"

namespace zemlo::test {

// Monotonic time that moves only by advance(), which also wakes every thread waiting on it. The
// waits' condition variables must outlive any advance() that may still reach them.
class FakeMonotonicClock final : public MonotonicClock {
public:
    time_point now() const override {
        std::lock_guard lk(mu_);
        return now_;
    }

    void wait_until(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                    time_point deadline) override {
        const Waiter me{&cv, lock.mutex()};
        {
            std::lock_guard lk(mu_);
            if (now_ >= deadline) return;
            waiters_.push_back(me);
        }
        // advance() takes the waiter's mutex before notifying, so it cannot slip in between the
        // check above and this wait.
        cv.wait(lock);
        std::lock_guard lk(mu_);
        waiters_.erase(std::find(waiters_.begin(), waiters_.end(), me));
    }

    void advance(std::chrono::steady_clock::duration d) {
        std::vector<Waiter> waiting;
        {
            std::lock_guard lk(mu_);
            now_ += d;
            waiting = waiters_;
        }
        for (const auto& [cv, mu] : waiting) {
            std::lock_guard lk(*mu);
            cv->notify_all();
        }
    }

private:
    using Waiter = std::pair<std::condition_variable*, std::mutex*>;
    mutable std::mutex mu_;
    time_point now_{std::chrono::hours(1)};
    std::vector<Waiter> waiters_;
};

}  // namespace zemlo::test
