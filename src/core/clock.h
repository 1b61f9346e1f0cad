#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace zemlo {

// Wall clock as signed Unix milliseconds (negative before 1970). Injected so tests need no sleeps.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t now_unix_ms() const = 0;
};

class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleep_for(std::chrono::milliseconds d) = 0;
};

// Monotonic time that a thread can wait on, for limits that must not follow changes of the wall
// clock. Injected so tests move time by hand instead of waiting.
class MonotonicClock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    virtual ~MonotonicClock() = default;
    virtual time_point now() const = 0;
    // Blocks on `cv`, whose mutex `lock` holds, until it is notified or `deadline` has come on this
    // clock. It may return early: the caller checks its condition and the time again.
    virtual void wait_until(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                            time_point deadline) = 0;
};

Clock& system_clock();
Sleeper& system_sleeper();
MonotonicClock& monotonic_clock();

}  // namespace zemlo
