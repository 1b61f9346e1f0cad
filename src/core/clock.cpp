#include "core/clock.h"

#include <thread>

namespace zemlo {
namespace {

class SystemClock final : public Clock {
public:
    std::int64_t now_unix_ms() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
};

class SystemSleeper final : public Sleeper {
public:
    void sleep_for(std::chrono::milliseconds d) override { std::this_thread::sleep_for(d); }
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

}  // namespace zemlo
