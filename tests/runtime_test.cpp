#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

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

// Blocking tasks (network calls without time-outs) must not keep later tasks waiting.
TEST(Runtime, BlockedTasksDoNotStarveLaterOnes) {
    auto s = std::make_shared<Shared>();
    const int kBlocked = 32;
    for (int i = 0; i < kBlocked; ++i) {
        runtime::spawn([s] {
            std::unique_lock lk(s->mu);
            ++s->blocked;
            s->changed.notify_all();
            s->changed.wait(lk, [&] { return s->release; });
            ++s->finished;
            s->changed.notify_all();
        });
    }
    runtime::spawn([s] { s->update([&] { s->quick = true; }); });
    EXPECT_TRUE(s->wait([&] { return s->quick; }));
    EXPECT_TRUE(s->wait([&] { return s->blocked == kBlocked; }));
    s->update([&] { s->release = true; });
    EXPECT_TRUE(s->wait([&] { return s->finished == kBlocked; }));
}

TEST(Runtime, IdleWorkersAreReused) {
    auto s = std::make_shared<Shared>();
    for (int round = 1; round <= 5; ++round) {
        runtime::spawn([s] { s->update([&] { ++s->finished; }); });
        EXPECT_TRUE(s->wait([&] { return s->finished == round; }));
    }
    // A worker counts as idle once it is back waiting for work, a moment after its task ends.
    for (int i = 0; i < 1000 && runtime::stats().idle == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto before = runtime::stats().workers;
    runtime::spawn([s] { s->update([&] { ++s->finished; }); });
    EXPECT_TRUE(s->wait([&] { return s->finished == 6; }));
    EXPECT_EQ(runtime::stats().workers, before);
}

}  // namespace
}  // namespace zemlo
