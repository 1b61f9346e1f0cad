/*
 * Tests run_on_main_and_wait, which runs a body on the loop thread and hands its result back to
 * the caller. On the loop thread the body runs in place; from another thread it is queued and the
 * caller blocks until the task is run or dropped. The tests tell apart an error from the body, a
 * failed hand-over and a task that gives no answer.
 */
#include <thread>

#include <gtest/gtest.h>

#include "shell/headless/headless.h"
#include "shell/main_thread.h"

namespace zemlo::shell {
namespace {

using headless::HeadlessApp;

TEST(RunOnMainAndWait, RunsInPlaceOnTheLoopThread) {
    auto app = HeadlessApp::create();
    bool ran = false;
    auto r = run_on_main_and_wait<int>(app, [&](const AppHandle&) -> Result<int> {
        ran = true;
        return 42;
    });
    EXPECT_TRUE(ran);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), 42);
    // An error made by the body comes back unchanged, without the prefix that a failed hand-over
    // adds.
    auto e = run_on_main_and_wait<int>(
        app, [](const AppHandle&) -> Result<int> { return make_error("主窗口不存在"); });
    ASSERT_FALSE(e.ok());
    EXPECT_EQ(e.error(), "主窗口不存在");
}

TEST(RunOnMainAndWait, CrossThreadCallerBlocksUntilTheLoopRunsTheBody) {
    auto app = HeadlessApp::create();
    std::thread::id body_thread;
    std::optional<Result<bool>> result;
    std::thread caller([&] {
        result.emplace(run_on_main_and_wait<bool>(app, [&](const AppHandle&) -> Result<bool> {
            body_thread = std::this_thread::get_id();
            return true;
        }));
    });
    // The loop has to be turned here before the join: the caller is blocked on a task that only
    // this thread runs, so joining first would deadlock.
    app->run_until([&] { return result.has_value(); });
    caller.join();
    EXPECT_EQ(body_thread, std::this_thread::get_id());
    ASSERT_TRUE(result->ok());
    EXPECT_TRUE(result->value());
}

TEST(RunOnMainAndWait, AfterTheLoopEndedHandOverFails) {
    auto app = HeadlessApp::create();
    app->end_loop();
    std::optional<Result<void>> result;
    bool ran = false;
    std::thread([&] {
        result.emplace(run_on_main_and_wait<void>(app, [&](const AppHandle&) -> Result<void> {
            ran = true;
            return {};
        }));
    }).join();
    EXPECT_FALSE(ran);
    ASSERT_FALSE(result->ok());
    EXPECT_EQ(result->error(), "切到主线程失败: event loop closed");
}

TEST(RunOnMainAndWait, TaskDroppedUnrunGivesNoAnswer) {
    auto app = HeadlessApp::create();
    // The hand-over succeeds and the task is then discarded, so the caller must wake with an error
    // and not wait forever.
    app->set_drop_tasks(true);
    std::optional<Result<void>> result;
    std::thread([&] {
        result.emplace(
            run_on_main_and_wait<void>(app, [](const AppHandle&) -> Result<void> { return {}; }));
    }).join();
    ASSERT_FALSE(result->ok());
    EXPECT_EQ(result->error(), "主线程无响应");

    // Queued, then the loop ends before running it.
    auto app2 = HeadlessApp::create();
    std::optional<Result<void>> r2;
    std::thread caller([&] {
        r2.emplace(
            run_on_main_and_wait<void>(app2, [](const AppHandle&) -> Result<void> { return {}; }));
    });
    while (app2->pending_tasks() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The wait above makes sure the task is already queued; ending the loop earlier would give the
    // hand-over error instead of the missing answer.
    app2->end_loop();
    caller.join();
    EXPECT_EQ(r2->error(), "主线程无响应");
}

TEST(RunOnMainAndWait, HandOverFailureCarriesTheShellText) {
    auto app = HeadlessApp::create();
    app->faults().fail("run_on_main", "loop is shutting down");
    auto r = run_on_main_and_wait<void>(app, [](const AppHandle&) -> Result<void> { return {}; });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "切到主线程失败: loop is shutting down");
}

}  // namespace
}  // namespace zemlo::shell
