#pragma once

#include <chrono>
#include <cstdint>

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

Clock& system_clock();
Sleeper& system_sleeper();

}  // namespace zemlo
