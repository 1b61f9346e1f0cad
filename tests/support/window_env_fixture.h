/*
 * Lets window policy code run in tests without real waiting. The fixture installs one fake object
 * as both clock and sleeper, plus a spawner that keeps the threads it starts instead of detaching
 * them. On teardown it drives the headless event loop until those threads are finished, then
 * installs the system clock, system sleeper and a detaching spawner.
 */
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "commands/float_guard.h"
#include "commands/window_env.h"
#include "core/clock.h"
#include "shell/headless/headless.h"

namespace zemlo::test {

// A clock that only moves when something sleeps; every sleep is recorded.
class FakeTime final : public Clock, public Sleeper {
public:
    std::int64_t now_unix_ms() const override { return now.load(); }
    // Returns at once: the wait is recorded and added to the clock, so a sleep of 250 ms moves now
    // by 250.
    void sleep_for(std::chrono::milliseconds d) override {
        {
            std::lock_guard lk(mu);
            sleeps.push_back(d.count());
        }
        now += d.count();
        // Runs after the clock has moved and with mu released, so the hook may call recorded().
        if (on_sleep) on_sleep();
    }
    std::vector<std::int64_t> recorded() {
        std::lock_guard lk(mu);
        return sleeps;
    }

    std::atomic<std::int64_t> now{1'700'000'000'000};
    std::function<void()> on_sleep;
    std::mutex mu;
    std::vector<std::int64_t> sleeps;
};

// The window policy on the headless shell with fake time; threads it starts are joined at the end.
class WindowPolicyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        FLOAT_GUARD_AT_MS = 0;
        commands::set_window_env({&time, &time, [this](UniqueFunction<void()> task) {
                                      std::lock_guard lk(threads_mu);
                                      threads.emplace_back(
                                          [t = std::move(task)]() mutable { t(); });
                                  }});
    }
    void TearDown() override {
        // Must come before the environment is replaced and the fixture's members go, since the
        // tasks may still be using them.
        join_threads();
        commands::set_window_env({&system_clock(), &system_sleeper(), [](UniqueFunction<void()> t) {
                                      std::thread([t = std::move(t)]() mutable { t(); }).detach();
                                  }});
        FLOAT_GUARD_AT_MS = 0;
    }

    // Runs the event loop until every thread the policy started has finished.
    void join_threads() {
        for (;;) {
            std::vector<std::thread> batch;
            {
                std::lock_guard lk(threads_mu);
                // The batch is taken under the lock but joined outside it, because a running task
                // may start another thread through the same lock. The outer loop then picks up
                // such late threads.
                batch.swap(threads);
            }
            if (batch.empty()) return;
            for (auto& t : batch) {
                std::atomic<bool> done{false};
                // A helper does the blocking join so that this thread can keep running the event
                // loop, which a task may be waiting for. The wake makes the loop look at done
                // again.
                std::thread waiter([&] {
                    t.join();
                    done = true;
                    app->wake();
                });
                app->run_until([&] { return done.load(); });
                waiter.join();
            }
        }
    }

    std::shared_ptr<shell::headless::HeadlessWindow> main() { return app->main_window(); }

    std::shared_ptr<shell::headless::HeadlessApp> app = shell::headless::HeadlessApp::create();
    FakeTime time;
    std::mutex threads_mu;
    std::vector<std::thread> threads;
};

// Lines written to standard error while `body` runs.
std::vector<std::string> captured_log(const std::function<void()>& body);

}  // namespace zemlo::test
