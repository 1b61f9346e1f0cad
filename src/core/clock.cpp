/*
 * Implements the three time interfaces on the standard library and hands out one shared instance
 * of each, built on first use. Wall time comes from system_clock, while deadlines run on
 * steady_clock, so setting the system time does not move them.
 */
#include "core/clock.h"

#include <thread>

namespace zemlo {
namespace {

class SystemClock final : public Clock {
public:
    std::int64_t now_unix_ms() const override {
        using namespace std::chrono;
        // The cast cuts towards zero: 1.9 ms gives 1, and -1.9 ms gives -1.
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
};

class SystemSleeper final : public Sleeper {
public:
    void sleep_for(std::chrono::milliseconds d) override { std::this_thread::sleep_for(d); }
};

class SteadyClock final : public MonotonicClock {
public:
    time_point now() const override { return std::chrono::steady_clock::now(); }
    void wait_until(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                    time_point deadline) override {
        cv.wait_until(lock, deadline);
    }
};

}  // namespace

Clock& system_clock() {
    static SystemClock c;
    return c;
}

Sleeper& system_sleeper() {
    static SystemSleeper s;
    return s;
}

MonotonicClock& monotonic_clock() {
    static SteadyClock c;
    return c;
}

}  // namespace zemlo
