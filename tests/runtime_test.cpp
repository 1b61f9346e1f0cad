#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/runtime.h"

namespace zemlo {
namespace {

// Tasks blocked on the network do not keep a later one waiting while the cap leaves a worker.
TEST(Runtime, BlockedTasksDoNotStarveLaterOnes) {
    std::mutex mu;
    std::condition_variable cv;
    bool release = false;
    std::atomic<int> blocked{0};
    const int kBlocked = static_cast<int>(runtime::kMaxWorkers) - 1;
    for (int i = 0; i < kBlocked; ++i) {
        ASSERT_TRUE(runtime::spawn([&] {
                        blocked++;
                        std::unique_lock lk(mu);
                        cv.wait(lk, [&] { return release; });
                    }).ok());
    }
    std::atomic<bool> quick{false};
    ASSERT_TRUE(runtime::spawn([&] { quick = true; }).ok());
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
        ASSERT_TRUE(runtime::spawn([&] { done++; }).ok());
        for (int i = 0; i < 1000 && done <= round; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(done.load(), 5);
    for (int i = 0; i < 1000 && runtime::stats().idle == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto before = runtime::stats().workers;
    ASSERT_TRUE(runtime::spawn([&] { done++; }).ok());
    for (int i = 0; i < 1000 && done < 6; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(runtime::stats().workers, before);
}

// A gate the test opens once it has seen what it wanted while tasks were held.
struct Gate {
    std::mutex mu;
    std::condition_variable cv;
    bool open = false;
    void wait() {
        std::unique_lock lk(mu);
        cv.wait(lk, [&] { return open; });
    }
    void release() {
        {
            std::lock_guard lk(mu);
            open = true;
        }
        cv.notify_all();
    }
};

template <class F>
bool eventually(F done) {
    for (int i = 0; i < 5000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

TEST(RuntimePool, TasksBeyondTheCapQueueAndRunInOrder) {
    Gate gate;
    std::mutex mu;
    std::vector<int> order;
    {
        runtime::Pool pool(2);
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(pool.spawn([&] { gate.wait(); }).ok());
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(pool.spawn([&, i] {
                                std::lock_guard lk(mu);
                                order.push_back(i);
                            })
                            .ok());
        }
        const auto held = pool.stats();
        EXPECT_EQ(held.workers, 2u);
        EXPECT_EQ(held.queued, 5u);
        gate.release();
        EXPECT_TRUE(eventually([&] {
            std::lock_guard lk(mu);
            return order.size() == 5;
        }));
        EXPECT_LE(pool.stats().workers, 2u);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(RuntimePool, ATaskNoThreadCanRunIsRefusedNotLost) {
    std::atomic<bool> allow{false};
    runtime::Pool pool(4, [&](UniqueFunction<void()> work) {
        return allow && runtime::start_detached(std::move(work));
    });
    std::atomic<int> ran{0};
    const auto refused = pool.spawn([&] { ran++; });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "无法启动工作线程");
    EXPECT_EQ(pool.stats().queued, 0u);

    // With one worker alive, a task that gets no thread of its own waits for it instead.
    allow = true;
    Gate gate;
    ASSERT_TRUE(pool.spawn([&] { gate.wait(); }).ok());
    allow = false;
    EXPECT_TRUE(pool.spawn([&] { ran++; }).ok());
    EXPECT_EQ(pool.stats().queued, 1u);
    gate.release();
    EXPECT_TRUE(eventually([&] { return ran == 1; }));
}

}  // namespace
}  // namespace zemlo
