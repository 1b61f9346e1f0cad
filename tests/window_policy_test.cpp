/*
 * Checks how the main bar window is shown, raised, demoted and focused, on a fake application
 * whose state and faults the tests control. A test sets these up, calls a command and compares
 * window state, recorded operations, log lines and sleeps. Raising the bar stores the current time
 * in FLOAT_GUARD_AT_MS; a loss of focus reads it to choose between demoting at once and waiting on
 * a background thread. That guard is global, so a value left by an earlier step matters.
 * Background work has to be joined, inside captured_log when its lines are wanted, before results
 * are read.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "commands/float_guard.h"
#include "commands/focus.h"
#include "commands/placement.h"
#include "commands/rest_policy.h"
#include "commands/tray.h"
#include "support/invoke_fixture.h"
#include "support/window_env_fixture.h"

namespace zemlo {
namespace {

using shell::WindowEvent;
using shell::WindowEventKind;
using test::captured_log;

WindowEvent focus_event(bool focused) {
    WindowEvent e;
    e.kind = WindowEventKind::Focused;
    e.focused = focused;
    return e;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class PlacementTest : public test::WindowPolicyFixture {};

TEST_F(PlacementTest, ReadyShowPlacesBelowTheWorkAreaTop) {
    // y is the work area's top in logical units plus 12: 40 / 1.25 + 12 = 44, and 27 / 1 + 12 =
    // 39. x stays 12 even for the monitor that starts at 1920. With no monitor, or when asking for
    // it fails, the top counts as 0.
    struct Case {
        std::optional<shell::Monitor> monitor;
        bool monitor_fails;
        double y;
    };
    const auto monitor = [](std::int32_t x, std::int32_t top, double scale) {
        return shell::Monitor{"m", {x, 0}, {2560, 1440}, {x, top}, {2560, 1400}, scale};
    };
    const std::vector<Case> cases = {
        {monitor(0, 40, 1.25), false, 44.0},  {monitor(0, 0, 1.5), false, 12.0},
        {monitor(1920, 0, 1.0), false, 12.0}, {monitor(0, 27, 1.0), false, 39.0},
        {std::nullopt, false, 12.0},          {monitor(0, 40, 1.0), true, 12.0},
    };
    for (const auto& c : cases) {
        auto state = main()->state();
        state.monitor = c.monitor;
        main()->set_state(state);
        // The monitor stays set with a top of 40, which would give 52, so the expected 12 proves
        // that the fallback was used.
        if (c.monitor_fails) app->faults().fail("current_monitor", "no display");
        auto r = commands::ready_show(app);
        app->faults().clear("current_monitor");
        ASSERT_TRUE(r.ok());
        EXPECT_DOUBLE_EQ(main()->state().position.x, 12.0);
        EXPECT_DOUBLE_EQ(main()->state().position.y, c.y);
        EXPECT_TRUE(main()->state().visible);
    }
}

TEST_F(PlacementTest, ReadyShowShowsThenDemotesAndLogs) {
    app->clear_operations();
    auto lines = captured_log([&] { ASSERT_TRUE(commands::ready_show(app).ok()); });
    // The position is set before the window appears, so it does not flash at its old place; taking
    // it off the top comes last.
    EXPECT_EQ(app->operations(), (std::vector<std::string>{"main.set_position(12,12)", "main.show",
                                                           "main.set_always_on_top(false)",
                                                           "main.restack_not_topmost"}));
    EXPECT_EQ(lines,
              (std::vector<std::string>{"[window] ready_show 收到 alreadyVisible=false",
                                        "[window] ready_show 完成 visible=true level=None"}));
    lines = captured_log([&] { ASSERT_TRUE(commands::ready_show(app).ok()); });
    EXPECT_EQ(lines.front(), "[window] ready_show 收到 alreadyVisible=true");
}

TEST_F(PlacementTest, ReadyShowFailures) {
    // Two faults with different weight: a failed position is logged and the show is still tried,
    // while a failed show is returned and ends the command before the demotion.
    app->faults().fail("show", "boom");
    app->faults().fail("set_position", "off");
    app->clear_operations();
    std::optional<Result<void>> r;
    auto lines = captured_log([&] { r.emplace(commands::ready_show(app)); });
    ASSERT_FALSE(r->ok());
    EXPECT_EQ(r->error(), "show 失败: boom");
    EXPECT_TRUE(has_line(lines, "[window] ready_show set_position 失败: off"));
    EXPECT_TRUE(has_line(lines, "[window] ready_show show 失败: boom"));
    const auto ops = app->operations();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "main.restack_not_topmost"), 0);

    app->remove_window("main");
    auto missing = commands::ready_show(app);
    EXPECT_EQ(missing.error(), "主窗口不存在");
}

TEST_F(PlacementTest, WatchdogParksThenShowsWhenThePageStaysSilent) {
    auto lines = captured_log([&] {
        // on_sleep runs during each fake sleep, after that sleep has been recorded, so a count of
        // 1 means the first wait.
        time.on_sleep = [&] {
            // The park happens whatever the state: show the bar before the first sleep ends.
            if (time.recorded().size() == 1) (void)main()->show();
        };
        commands::ready_show_watchdog(app);
    });
    // 80 + 4920 = 5000 ms, the 5 s named in the log line.
    EXPECT_EQ(time.recorded(), (std::vector<std::int64_t>{80, 4920}));
    EXPECT_TRUE(has_line(lines, "[window] 5s 前端未 ready_show，兜底显示"));
    // The bar was shown during the first sleep, yet reads visible=false and -10000 here: parking
    // hides it as well as moving it.
    EXPECT_TRUE(
        has_line(lines,
                 "[window] 延迟80ms(仍隐藏) visible=false outer_pos_px=Some((-10000, -10000)) "
                 "outer_size_px=Some((466, 76)) logical_pos=Some((-10000.0, -10000.0)) "
                 "logical_size=Some((466.0, 76.0)) scale=1"));
    EXPECT_TRUE(
        has_line(lines, "[window] 提示：屏外/隐藏 logical=(-10000.0,-10000.0) size=(466.0x76.0)"));
    EXPECT_TRUE(main()->state().visible);
    EXPECT_DOUBLE_EQ(main()->state().position.x, 12.0);
}

TEST_F(PlacementTest, WatchdogLeavesAVisibleBarAlone) {
    time.on_sleep = [&] {
        if (time.recorded().size() == 2) (void)main()->show();
    };
    auto lines = captured_log([&] { commands::ready_show_watchdog(app); });
    EXPECT_FALSE(has_line(lines, "[window] 5s 前端未 ready_show，兜底显示"));
    // Still at the parked position, so the fallback did not place the bar.
    EXPECT_DOUBLE_EQ(main()->state().position.x, -10000.0);
}

TEST_F(PlacementTest, LogWindowStateFormatsScaleAndFailures) {
    auto s = main()->state();
    s.scale_factor = 1.25;
    s.position = {12, 44};
    main()->set_state(s);
    auto lines = captured_log([&] { commands::log_window_state(*main(), "t"); });
    ASSERT_EQ(lines.size(), 1u);
    // Outer values are in pixels and logical ones are divided back by the scale: 12 * 1.25 = 15
    // and 44 * 1.25 = 55. The width 466 * 1.25 = 582.5 is held as 582, so it reads back as 582 /
    // 1.25 = 465.6 instead of 466.
    EXPECT_EQ(lines[0],
              "[window] t visible=false outer_pos_px=Some((15, 55)) outer_size_px=Some((582, 95)) "
              "logical_pos=Some((12.0, 44.0)) logical_size=Some((465.6, 76.0)) scale=1.25");
    // A failed scale counts as 1, so the logical size equals the pixel size. A failed position
    // prints None in both forms, since the logical one is computed from it.
    app->faults().fail("outer_position", "x");
    app->faults().fail("scale_factor", "x");
    lines = captured_log([&] { commands::log_window_state(*main(), "t"); });
    EXPECT_EQ(
        lines[0],
        "[window] t visible=false outer_pos_px=None outer_size_px=Some((582, 95)) logical_pos=None "
        "logical_size=Some((582.0, 95.0)) scale=1");
}

TEST_F(PlacementTest, ShowBarRaisesAVisibleBarAndPlacesAHiddenOne) {
    auto s = main()->state();
    s.visible = true;
    s.minimized = true;
    main()->set_state(s);
    commands::show_bar(app);
    EXPECT_FALSE(main()->state().minimized);
    EXPECT_TRUE(main()->state().always_on_top);
    EXPECT_TRUE(main()->state().skip_taskbar);
    EXPECT_EQ(FLOAT_GUARD_AT_MS.load(), static_cast<std::uint64_t>(time.now.load()));

    // Set to 0 so the check at the end can tell that the path for a hidden bar, which places and
    // shows it without raising it, stores no guard.
    FLOAT_GUARD_AT_MS = 0;
    (void)main()->hide();
    commands::show_bar(app);
    EXPECT_TRUE(main()->state().visible);
    EXPECT_FALSE(main()->state().always_on_top);
    EXPECT_EQ(FLOAT_GUARD_AT_MS.load(), 0u);
}

class RestPolicyTest : public test::WindowPolicyFixture {
protected:
    void lose_focus() { main()->fire(focus_event(false)); }
    // The clock is set before the raise because raise_on_top() stores the time it reads as the
    // guard.
    void raise_at(std::int64_t t) {
        time.now = t;
        commands::raise_on_top(*main());
    }
    void SetUp() override {
        WindowPolicyFixture::SetUp();
        // The window keeps this handler, so a strong pointer in it would make the window hold
        // itself alive.
        std::weak_ptr<shell::Window> weak = main();
        (void)main()->on_event([this, weak](const WindowEvent& e) {
            if (auto w = weak.lock()) commands::on_window_event(app, w, e);
        });
        (void)main()->show();
    }
};

TEST_F(RestPolicyTest, LossOfFocusWithoutGuardDemotesAtOnce) {
    raise_at(1000);
    // 0 means no guard. The raise was at this very moment, so a stored time of 1000 would have
    // protected the bar.
    FLOAT_GUARD_AT_MS = 0;
    auto lines = captured_log([&] { lose_focus(); });
    EXPECT_EQ(lines, (std::vector<std::string>{"[window] Focused=false",
                                               "[window] lost focus → rest stack"}));
    EXPECT_FALSE(main()->state().always_on_top);
    EXPECT_EQ(main()->scripts().back(), commands::foreground_script(false));
}

TEST_F(RestPolicyTest, GuardBoundaryAt799And800Milliseconds) {
    raise_at(10'000);
    // A raise protects for 800 ms and the end is exclusive: at an age of 800 the bar is demoted at
    // once, at 799 it waits. The wait is the rest plus 40 ms, so 800 - 799 + 40 = 41.
    time.now = 10'800;
    auto lines = captured_log([&] { lose_focus(); });
    EXPECT_TRUE(has_line(lines, "[window] lost focus → rest stack"));

    raise_at(20'000);
    time.now = 20'799;
    // join_threads() is inside the capture so that the line from the delayed check is collected.
    // The fake sleep moves the clock on, and at an age of 840 the second look demotes.
    lines = captured_log([&] {
        lose_focus();
        join_threads();
    });
    EXPECT_TRUE(has_line(lines, "[window] lost focus，浮起保护中，41ms 后再确认降级"));
    EXPECT_TRUE(has_line(lines, "[window] 延迟降级 → rest stack"));
    EXPECT_EQ(time.recorded(), std::vector<std::int64_t>{41});
    EXPECT_FALSE(main()->state().always_on_top);
}

TEST_F(RestPolicyTest, RefocusedBarStaysRaised) {
    raise_at(5'000);
    time.now = 5'100;
    // Focus comes back during the wait of 800 - 100 + 40 = 740 ms, and the check after it gives up
    // the demotion.
    time.on_sleep = [&] { main()->fire(focus_event(true)); };
    auto lines = captured_log([&] {
        lose_focus();
        join_threads();
    });
    EXPECT_TRUE(has_line(lines, "[window] lost focus，浮起保护中，740ms 后再确认降级"));
    EXPECT_TRUE(has_line(lines, "[window] 延迟降级跳过：已重新聚焦"));
    EXPECT_TRUE(main()->state().always_on_top);
}

TEST_F(RestPolicyTest, GuardRenewedEveryRoundEndsInAForcedDemotion) {
    raise_at(5'000);
    time.now = 5'100;
    // Each sleep brings a fresh guard, so its age is 0 at the next look and the new wait is 840
    // ms.
    time.on_sleep = [&] { FLOAT_GUARD_AT_MS = static_cast<std::uint64_t>(time.now.load()); };
    auto lines = captured_log([&] {
        lose_focus();
        join_threads();
    });
    // Each round sleeps and then looks. After the eighth look the loop stops waiting and demotes
    // by force, so eight messages go with eight sleeps: one of 740 ms, then seven of 840, and the
    // last message has no sleep after it.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[window] 浮起保护仍在，再等 840ms"), 8);
    EXPECT_EQ(lines.back(), "[window] 延迟降级超时 → 强制 rest stack");
    EXPECT_EQ(time.recorded().size(), 8u);
    EXPECT_FALSE(main()->state().always_on_top);
}

TEST_F(RestPolicyTest, ClockBefore1970) {
    // A time before 1970 is stored as 0, which reads as no guard, so the loss of focus demotes at
    // once.
    time.now = -5'000;
    commands::raise_on_top(*main());
    EXPECT_EQ(FLOAT_GUARD_AT_MS.load(), 0u);
    auto lines = captured_log([&] { lose_focus(); });
    EXPECT_TRUE(has_line(lines, "[window] lost focus → rest stack"));

    // A guard stored earlier never expires while the clock reads before 1970: 8 waits, then forced.
    FLOAT_GUARD_AT_MS = 1'000;
    (void)main()->set_always_on_top(true);
    lines = captured_log([&] {
        lose_focus();
        join_threads();
    });
    // 840 is 800 - 0 + 40: the age counts as 0 although the guard lies ahead of the clock.
    EXPECT_TRUE(has_line(lines, "[window] lost focus，浮起保护中，840ms 后再确认降级"));
    EXPECT_EQ(lines.back(), "[window] 延迟降级超时 → 强制 rest stack");
}

TEST_F(RestPolicyTest, ClearingTheGuardLetsTheNextCheckDemote) {
    raise_at(5'000);
    time.now = 5'010;
    time.on_sleep = [&] { FLOAT_GUARD_AT_MS = 0; };
    auto lines = captured_log([&] {
        lose_focus();
        join_threads();
    });
    EXPECT_TRUE(has_line(lines, "[window] 延迟降级 → rest stack"));
}

TEST_F(RestPolicyTest, DemotionFailuresAreLoggedOnly) {
    // A failure to drop the topmost flag does not stop the demotion; it goes on to the native
    // handle. Without a handle there is nothing to restack, so no restack line follows.
    app->faults().fail("set_always_on_top", "denied");
    app->faults().fail("native_handle", "no handle");
    auto lines = captured_log([&] { commands::demote_to_rest_stack(*main()); });
    EXPECT_EQ(lines, (std::vector<std::string>{"[window] set_always_on_top(false) 失败: denied",
                                               "[window] 取 HWND 失败: no handle"}));
    app->faults().clear("native_handle");
    app->faults().fail("restack_not_topmost", "refused");
    lines = captured_log([&] { commands::demote_to_rest_stack(*main()); });
    EXPECT_EQ(lines.back(), "[window] SetWindowPos HWND_NOTOPMOST 失败: refused");
}

TEST_F(RestPolicyTest, FloatBarStoresTheGuardTwice) {
    std::vector<std::uint64_t> seen;
    app->faults().fail("set_focus", "not allowed");
    time.now = 7'000;
    // Failing to take focus is logged, but the command still succeeds and the guard holds the fake
    // clock's time.
    auto lines = captured_log([&] { ASSERT_TRUE(commands::float_bar(app).ok()); });
    EXPECT_EQ(lines, std::vector<std::string>{"[window] float set_focus 失败: not allowed"});
    EXPECT_EQ(FLOAT_GUARD_AT_MS.load(), 7'000u);
    app->remove_window("main");
    EXPECT_EQ(commands::float_bar(app).error(), "主窗口不存在");
}

class FocusTest : public test::WindowPolicyFixture {};

TEST_F(FocusTest, StealFocusOrderScriptsAndRetries) {
    (void)main()->hide();
    std::vector<std::string> lines;
    // The bar starts hidden, so the command has to show it as well. Joining inside the capture
    // brings in the four retry lines.
    lines = captured_log([&] {
        auto r = commands::steal_focus(app);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(commands::focus_report_json(r.value()),
                  R"({"isKeyWindow":true,"webviewFirstResponder":true})");
        join_threads();
    });
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[window] eval focus 已发出 isKeyWindow=true webviewFR=true",
                         "[window] steal_focus isKeyWindow=true webviewFR=true",
                         "[window] retry@80ms isKeyWindow=true webviewFR=true",
                         "[window] retry@200ms isKeyWindow=true webviewFR=true",
                         "[window] retry@400ms isKeyWindow=true webviewFR=true",
                         "[window] retry@700ms isKeyWindow=true webviewFR=true",
                     }));
    // The waits run one after the other, so the last retry comes 80 + 200 + 400 + 700 = 1380 ms
    // after the start.
    EXPECT_EQ(time.recorded(), (std::vector<std::int64_t>{80, 200, 400, 700}));
    const std::string fg =
        "window.__zemloKeyWindow = true;window.dispatchEvent(new "
        "CustomEvent('zemlo-foreground',{detail:{focused:true}}));";
    EXPECT_EQ(commands::foreground_script(true), fg);
    std::vector<std::string> expected = {commands::FOCUS_SCRIPT, fg};
    // The first pass runs two scripts; each of the four retries repeats them and adds the
    // key-ready event, 2 + 4 * 3 = 14 in all.
    for (int i = 0; i < 4; ++i) {
        expected.push_back(commands::FOCUS_SCRIPT);
        expected.push_back(fg);
        expected.push_back("window.dispatchEvent(new Event('zemlo-native-key-ready'))");
    }
    EXPECT_EQ(main()->scripts(), expected);
    const auto s = main()->state();
    EXPECT_TRUE(s.visible);
    EXPECT_TRUE(s.focused);
    EXPECT_TRUE(s.always_on_top);
}

TEST_F(FocusTest, FailuresAreLoggedAndTheAnswerStaysTrue) {
    // The answer does not depend on the outcome: with the focus call and the scripts failing, r
    // stays a success and the retries still report true.
    app->faults().fail("set_focus", "refused");
    app->faults().fail("eval", "page gone");
    auto lines = captured_log([&] {
        auto r = commands::steal_focus(app);
        ASSERT_TRUE(r.ok());
        join_threads();
    });
    EXPECT_TRUE(has_line(lines, "[window] set_focus 失败: refused"));
    EXPECT_TRUE(has_line(lines, "[window] eval focus 失败: page gone"));
    EXPECT_TRUE(has_line(lines, "[window] emit foreground 失败: page gone"));
    EXPECT_TRUE(has_line(lines, "[window] retry@700ms isKeyWindow=true webviewFR=true"));
}

TEST_F(FocusTest, RetryPassesWithoutAnAnswerLogNothing) {
    // With the loop ended the passes get no answer; they stay silent but still wait all four
    // times.
    app->end_loop();
    auto lines =
        captured_log([&] { std::thread([&] { commands::focus_retry_loop(main(), app); }).join(); });
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(time.recorded().size(), 4u);
}

TEST_F(FocusTest, SecondInstanceLogsAndStealsFocus) {
    auto lines = captured_log([&] {
        on_second_instance(app, {"zemlo", "--x"}, "/tmp");
        join_threads();
    });
    EXPECT_EQ(lines.front(), "[single-instance] 已有实例，聚焦长条");
    EXPECT_TRUE(has_line(lines, "[window] steal_focus isKeyWindow=true webviewFR=true"));
    EXPECT_TRUE(main()->state().focused);

    app->remove_window("main");
    lines = captured_log([&] { on_second_instance(app, {}, "/"); });
    EXPECT_EQ(lines, std::vector<std::string>{"[single-instance] 已有实例，聚焦长条"});
}

TEST_F(FocusTest, SecondInstanceAskingToQuitEndsTheProgramWithoutFocusing) {
    auto lines = captured_log([&] { on_second_instance(app, {"zemlo", "--quit"}, "/tmp"); });
    EXPECT_EQ(lines, std::vector<std::string>{"[single-instance] 收到 --quit，退出"});
    EXPECT_FALSE(main()->state().focused);
    // The predicate is never true, so the run ends only because an exit was asked for, with code
    // 0.
    EXPECT_EQ(app->run_until([] { return false; }), 0);
}

class TrayTest : public test::WindowPolicyFixture {};

TEST_F(TrayTest, InstallsThreeItemsAndRoutesEvents) {
    ASSERT_TRUE(commands::install_tray(app).ok());
    auto tray = app->tray();
    ASSERT_TRUE(tray);
    EXPECT_EQ(tray->id, "zemlo-tray");
    EXPECT_EQ(tray->tooltip, "Zemlo");
    EXPECT_FALSE(tray->menu_on_left_click);
    ASSERT_EQ(tray->menu.items.size(), 3u);
    EXPECT_EQ(tray->menu.items[0].id, "show-bar");
    EXPECT_EQ(tray->menu.items[0].label, "显示长条");
    EXPECT_EQ(tray->menu.items[1].label, "检查更新");
    EXPECT_EQ(tray->menu.items[2].label, "退出");

    using E = shell::TrayIconEvent;
    // Only a left click counts, and only when the button is released; the press, the right button,
    // a double click and a pointer entering do nothing.
    const struct {
        E event;
        bool shows;
    } icon_cases[] = {
        {{E::Kind::Click, E::Button::Left, E::State::Down}, false},
        {{E::Kind::Click, E::Button::Right, E::State::Up}, false},
        {{E::Kind::DoubleClick, E::Button::Left, E::State::Up}, false},
        {{E::Kind::Enter, E::Button::Left, E::State::Up}, false},
        {{E::Kind::Click, E::Button::Left, E::State::Up}, true},
    };
    for (const auto& c : icon_cases) {
        (void)main()->hide();
        tray->on_icon_event(app, c.event);
        EXPECT_EQ(main()->state().visible, c.shows);
    }

    // Ids are matched exactly: another case, a trailing blank, an underscore for the hyphen and an
    // empty id are all ignored.
    for (const std::string id : {"Quit", "quit ", "show_bar", ""}) tray->on_menu_event(app, id);
    EXPECT_TRUE(app->emitted().empty());
    // An exit code here would mean that one of those ids had asked to quit.
    EXPECT_FALSE(app->run_until([] { return true; }));

    tray->on_menu_event(app, "check-update");
    ASSERT_EQ(app->emitted().size(), 1u);
    EXPECT_EQ(app->emitted()[0].first, "zemlo-manual-check-update");
    EXPECT_TRUE(app->emitted()[0].second.is_null());

    (void)main()->hide();
    tray->on_menu_event(app, "show-bar");
    EXPECT_TRUE(main()->state().visible);

    tray->on_menu_event(app, "quit");
    EXPECT_EQ(app->run_until([] { return false; }), 0);
}

TEST_F(TrayTest, EachFailingStepHasItsText) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"create_menu_item:show-bar", "创建「显示长条」失败: x"},
        {"create_menu_item:check-update", "创建「检查更新」失败: x"},
        {"create_menu_item:quit", "创建「退出」失败: x"},
        {"create_menu", "创建托盘菜单失败: x"},
        {"build_tray", "安装托盘失败: x"},
    };
    // Each fault is cleared before the next row, so one step fails at a time. Whichever step it
    // is, no tray is left behind.
    for (const auto& [op, text] : cases) {
        app->faults().fail(op, "x");
        auto r = commands::install_tray(app);
        app->faults().clear(op);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), text);
        EXPECT_FALSE(app->tray());
    }
}

class SetupTest : public test::WindowPolicyFixture {};

TEST_F(SetupTest, NormalStartParksTheBarAndInstallsTheTray) {
    auto lines = captured_log([&] { setup_app(app); });
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "[window] create 后 is_visible=false（app_context.cpp visible 应为 false）");
    EXPECT_TRUE(lines[1].starts_with("[window] create(屏外隐藏) visible=false"));
    EXPECT_TRUE(lines[2].starts_with("[window] 提示：屏外/隐藏"));
    for (const auto& l : lines) EXPECT_FALSE(l.starts_with("[tray]")) << l;
    const auto s = main()->state();
    EXPECT_FALSE(s.visible);
    EXPECT_DOUBLE_EQ(s.position.x, -10000.0);
    EXPECT_TRUE(s.skip_taskbar);
    EXPECT_TRUE(app->tray());
    const auto ops = app->operations();
    // Index of an operation's first occurrence, so less-than reads as happened earlier: parked,
    // then the event handler, then out of the taskbar, then the tray.
    const auto at = [&](const std::string& op) {
        return std::find(ops.begin(), ops.end(), op) - ops.begin();
    };
    EXPECT_LT(at("main.set_position(-10000,-10000)"), at("main.on_event"));
    EXPECT_LT(at("main.on_event"), at("main.set_skip_taskbar(true)"));
    EXPECT_LT(at("main.set_skip_taskbar(true)"), at("app.build_tray"));

    // The watchdog was started and, the page staying silent, shows the bar.
    join_threads();
    EXPECT_TRUE(main()->state().visible);
}

TEST_F(SetupTest, VisibleAtStartIsHiddenFirst) {
    (void)main()->show();
    auto lines = captured_log([&] { setup_app(app); });
    EXPECT_EQ(lines[0], "[window] create 后 is_visible=true（app_context.cpp visible 应为 false）");
    EXPECT_EQ(lines[1], "[window] 警告：创建时已可见，立即 hide");
}

TEST_F(SetupTest, FailureRows) {
    {
        // A failure here ends the tray part, so no tray is installed either.
        app->faults().fail("set_skip_taskbar", "no taskbar");
        auto lines = captured_log([&] { setup_app(app); });
        EXPECT_TRUE(has_line(lines, "[tray] 隐藏任务栏图标失败: no taskbar"));
        EXPECT_FALSE(app->tray());
        app->faults().clear("set_skip_taskbar");
    }
    {
        app->faults().fail("set_position", "off");
        // A failed position does not keep the tray step from running, and the tray's own failure
        // comes after the taskbar icon was hidden.
        app->faults().fail("build_tray", "no indicator");
        auto lines = captured_log([&] { setup_app(app); });
        EXPECT_TRUE(has_line(lines, "[window] 屏外定位失败: off"));
        EXPECT_TRUE(has_line(lines, "[tray] 安装托盘失败: no indicator"));
        EXPECT_TRUE(main()->state().skip_taskbar);
    }
    // Both starts left a watchdog behind; they are finished before the test ends.
    join_threads();
}

TEST_F(SetupTest, NoMainWindow) {
    app->remove_window("main");
    auto lines = captured_log([&] { setup_app(app); });
    EXPECT_EQ(lines, std::vector<std::string>{"[window] main 窗口不存在，跳过定位"});
    // The tray does not need the window, whereas the watchdog does and is not started.
    EXPECT_TRUE(app->tray());
    EXPECT_TRUE(threads.empty());
}

class WindowCommandsTest : public test::InvokeFixture {
protected:
    test::FakeTime time;
    void SetUp() override {
        FLOAT_GUARD_AT_MS = 0;
        // One fake serves as clock and sleeper. The third entry takes background work and drops
        // it, so the commands are judged by their direct answers, without retries.
        commands::set_window_env({&time, &time, [](UniqueFunction<void()>) {}});
    }
    void TearDown() override {
        // The environment holds pointers to this fixture's clock, so the real ones go back before
        // it is destroyed.
        commands::set_window_env({&system_clock(), &system_sleeper(), [](UniqueFunction<void()> t) {
                                      std::thread([t = std::move(t)]() mutable { t(); }).detach();
                                  }});
    }
};

TEST_F(WindowCommandsTest, AnswersAndErrors) {
    FLOAT_GUARD_AT_MS = 123;
    std::vector<std::string> lines = captured_log([&] {
        auto r = invoke("window_clear_float_guard", R"({"ignored":1})");
        EXPECT_EQ(r.payload, "null");
    });
    EXPECT_EQ(lines, std::vector<std::string>{"[window] float_guard cleared"});
    EXPECT_EQ(FLOAT_GUARD_AT_MS.load(), 0u);

    // The order matters: the focus answer is false until window_float, which takes the focus, and
    // true after it.
    EXPECT_EQ(invoke("window_rest").payload, "0");
    EXPECT_EQ(invoke("window_is_foreground").payload, "false");
    EXPECT_EQ(invoke("window_ready_show").payload, "null");
    EXPECT_EQ(invoke("window_float").payload, "null");
    EXPECT_EQ(invoke("window_is_foreground").payload, "true");
    EXPECT_EQ(invoke("window_steal_focus").payload,
              R"({"isKeyWindow":true,"webviewFirstResponder":true})");

    app->faults().fail("is_focused", "gone");
    auto r = invoke("window_is_foreground");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.payload, "读焦点失败: gone");

    app->remove_window("main");
    for (const std::string name : {"window_rest", "window_is_foreground", "window_ready_show",
                                   "window_float", "window_steal_focus"}) {
        auto out = invoke(name);
        EXPECT_FALSE(out.ok) << name;
        EXPECT_EQ(out.payload, "主窗口不存在");
    }
    // Clearing the guard needs no window, so it still answers without one.
    EXPECT_EQ(invoke("window_clear_float_guard").payload, "null");
}

}  // namespace
}  // namespace zemlo
