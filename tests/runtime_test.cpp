#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/runtime.h"

namespace zemlo {
namespace {

using std::chrono::seconds;

// What the tasks of a test share with it, owned by both: a task may outlive a failed wait.
struct Shared {
    std::mutex mu;
    std::condition_variable changed;
    bool release = false;
    int blocked = 0;
    int finished = 0;
    bool quick = false;

    template <class Pred>
    bool wait(Pred pred) {
        std::unique_lock lk(mu);
        return changed.wait_for(lk, seconds(20), pred);
    }
    template <class Change>
    void update(Change change) {
        {
            std::lock_guard lk(mu);
            change();
        }
        changed.notify_all();
    }
};

// Tasks blocked on the network do not keep a later one waiting while the cap leaves a worker.
TEST(Runtime, BlockedTasksDoNotStarveLaterOnes) {
    auto s = std::make_shared<Shared>();
    const int kBlocked = static_cast<int>(runtime::kMaxWorkers) - 1;
    for (int i = 0; i < kBlocked; ++i) {
        ASSERT_TRUE(runtime::spawn([s] {
                        std::unique_lock lk(s->mu);
                        ++s->blocked;
                        s->changed.notify_all();
                        s->changed.wait(lk, [&] { return s->release; });
                        ++s->finished;
                        s->changed.notify_all();
                    }).ok());
    }
    ASSERT_TRUE(runtime::spawn([s] { s->update([&] { s->quick = true; }); }).ok());
    EXPECT_TRUE(s->wait([&] { return s->quick; }));
    EXPECT_TRUE(s->wait([&] { return s->blocked == kBlocked; }));
    s->update([&] { s->release = true; });
    EXPECT_TRUE(s->wait([&] { return s->finished == kBlocked; }));
}

TEST(Runtime, IdleWorkersAreReused) {
    auto s = std::make_shared<Shared>();
    for (int round = 1; round <= 5; ++round) {
        ASSERT_TRUE(runtime::spawn([s] { s->update([&] { ++s->finished; }); }).ok());
        EXPECT_TRUE(s->wait([&] { return s->finished == round; }));
    }
    // A worker counts as idle once it is back waiting for work, a moment after its task ends.
    for (int i = 0; i < 1000 && runtime::stats().idle == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto before = runtime::stats().workers;
    ASSERT_TRUE(runtime::spawn([s] { s->update([&] { ++s->finished; }); }).ok());
    EXPECT_TRUE(s->wait([&] { return s->finished == 6; }));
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

// Opens the gates when it leaves scope, so a failed check never leaves a pool waiting on them.
struct OpenOnExit {
    std::vector<Gate*> gates;
    ~OpenOnExit() {
        for (Gate* gate : gates) gate->release();
    }
};

TEST(RuntimePool, TasksBeyondTheCapQueueAndRunInOrder) {
    Gate long_task, short_task;
    std::atomic<int> holding{0};
    std::mutex mu;
    std::vector<int> order;
    {
        runtime::Pool pool(2);
        OpenOnExit open{{&long_task, &short_task}};
        for (Gate* gate : {&long_task, &short_task}) {
            ASSERT_TRUE(pool.spawn([&, gate] {
                                holding++;
                                gate->wait();
                            })
                            .ok());
        }
        ASSERT_TRUE(eventually([&] { return holding == 2; }));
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
        // One worker comes free and takes the queue in order.
        short_task.release();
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
    std::atomic<int> ran{0};
    std::atomic<bool> holding{false};
    Gate gate;
    runtime::Pool pool(4, [&](UniqueFunction<void()> work) {
        return allow && runtime::start_detached(std::move(work));
    });
    OpenOnExit open{{&gate}};
    const auto refused = pool.spawn([&] { ran++; });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "无法启动工作线程");
    EXPECT_EQ(pool.stats().queued, 0u);

    // With one worker alive, a task that gets no thread of its own waits for it instead.
    allow = true;
    ASSERT_TRUE(pool.spawn([&] {
                        holding = true;
                        gate.wait();
                    })
                    .ok());
    ASSERT_TRUE(eventually([&] { return holding.load(); }));
    allow = false;
    EXPECT_TRUE(pool.spawn([&] { ran++; }).ok());
    EXPECT_EQ(pool.stats().queued, 1u);
    gate.release();
    EXPECT_TRUE(eventually([&] { return ran == 1; }));
}

// A task that throws is logged and ends alone: the worker, the pool and the process go on.
TEST(RuntimePool, ATaskThatThrowsEndsAloneAndTheWorkerGoesOn) {
    std::atomic<int> ran{0};
    {
        runtime::Pool pool(1);
        ASSERT_TRUE(pool.spawn([] { throw std::bad_alloc(); }).ok());
        ASSERT_TRUE(pool.spawn([] { throw 42; }).ok());
        ASSERT_TRUE(pool.spawn([&] { ran++; }).ok());
        EXPECT_TRUE(eventually([&] { return ran == 1; }));
    }
    std::atomic<bool> after{false};
    ASSERT_TRUE(runtime::start_detached([] { throw std::runtime_error("boom"); }));
    ASSERT_TRUE(runtime::start_detached([&] { after = true; }));
    EXPECT_TRUE(eventually([&] { return after.load(); }));
}

}  // namespace
}  // namespace zemlo
