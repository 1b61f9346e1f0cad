#include <atomic>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "core/runtime.h"

namespace zemlo {
namespace {

// Blocking tasks (network calls without time-outs) must not keep later tasks waiting.
TEST(Runtime, BlockedTasksDoNotStarveLaterOnes) {
    std::mutex mu;
    std::condition_variable cv;
    bool release = false;
    std::atomic<int> blocked{0};
    const int kBlocked = 32;
    for (int i = 0; i < kBlocked; ++i) {
        runtime::spawn([&] {
            blocked++;
            std::unique_lock lk(mu);
            cv.wait(lk, [&] { return release; });
        });
    }
    std::atomic<bool> quick{false};
    runtime::spawn([&] { quick = true; });
    for (int i = 0; i < 2000 && !quick; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(quick.load());
    {
        std::lock_guard lk(mu);
        release = true;
    }
    cv.notify_all();
    for (int i = 0; i < 2000 && blocked < kBlocked; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(blocked.load(), kBlocked);
}

TEST(Runtime, IdleWorkersAreReused) {
    std::atomic<int> done{0};
    for (int round = 0; round < 5; ++round) {
        runtime::spawn([&] { done++; });
        for (int i = 0; i < 1000 && done <= round; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(done.load(), 5);
    for (int i = 0; i < 1000 && runtime::stats().idle == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto before = runtime::stats().workers;
    runtime::spawn([&] { done++; });
    for (int i = 0; i < 1000 && done < 6; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(runtime::stats().workers, before);
}

}  // namespace
}  // namespace zemlo
