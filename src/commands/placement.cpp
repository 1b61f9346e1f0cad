/*
 * Puts the bar on screen, brings it back from the tray and logs its geometry. ready_show does the
 * first placement; show_bar falls back to it while the bar is hidden and otherwise floats the
 * visible bar. ready_show_watchdog calls it too when the page has not shown the bar in time. Both
 * callers go through run_on_main_and_wait, because ready_show belongs on the event-loop thread.
 */
#include "commands/placement.h"

#include <cmath>

#include <fmt/format.h>

#include "commands/float_guard.h"
#include "commands/window_env.h"
#include "core/log.h"
#include "shell/main_thread.h"

namespace zemlo::commands {
namespace {

constexpr double kBarMargin = 12.0;
constexpr shell::LogicalPosition kPark{-10000.0, -10000.0};

template <class A, class B>
std::string some_pair(const std::optional<std::pair<A, B>>& p, std::string (*fmt_one)(A)) {
    if (!p) return "None";
    return fmt::format("Some(({}, {}))", fmt_one(p->first), fmt_one(p->second));
}

std::string int_text(std::int64_t v) {
    return fmt::format("{}", v);
}

}  // namespace

std::string debug_real(double v) {
    std::string s = fmt::format("{}", v);
    // fmt prints 12.0 as "12", which gains ".0" here; 1e+20 already has an exponent, and inf and
    // nan stay as they are.
    if (std::isfinite(v) && s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

Result<void> ready_show(const shell::AppHandle& app) {
    auto main = app->get_window("main");
    if (!main) return make_error("主窗口不存在");
    const auto already = main->is_visible();
    logf("[window] ready_show 收到 alreadyVisible={}", already.ok() && already.value());

    // Used as it stands when no monitor can be read.
    double y = kBarMargin;
    if (auto monitor = main->current_monitor(); monitor.ok() && monitor.value()) {
        const auto& m = *monitor.value();
        // The work area is in physical pixels, the position in logical ones: a top of 30 at scale
        // 1.5 gives 30 / 1.5 + 12 = 32.
        y = static_cast<double>(m.work_area_position.y) / m.scale_factor + kBarMargin;
    }
    if (auto r = main->set_position({kBarMargin, y}); !r)
        logf("[window] ready_show set_position 失败: {}", r.error());
    // Unlike a failed move, a failed show ends the call, and the bar is not demoted.
    if (auto r = main->show(); !r) {
        logf("[window] ready_show show 失败: {}", r.error());
        return make_error(fmt::format("show 失败: {}", r.error()));
    }
    demote_to_rest_stack(*main);
    const auto visible = main->is_visible();
    logf("[window] ready_show 完成 visible={} level={}", visible.ok() && visible.value(), "None");
    return {};
}

// Sleeps for 80 + 4920 = 5000 ms in all, so running it on the event-loop thread would stall the
// window.
void ready_show_watchdog(const shell::AppHandle& app) {
    const auto& env = window_env();
    env.sleeper->sleep_for(std::chrono::milliseconds(80));
    if (auto main = app->get_window("main")) {
        (void)main->set_position(kPark);
        (void)main->hide();
        log_window_state(*main, "延迟80ms(仍隐藏)");
    }
    env.sleeper->sleep_for(std::chrono::milliseconds(4920));
    auto main = app->get_window("main");
    if (!main) return;
    // A visibility query that fails counts as hidden, so the bar is shown rather than left
    // missing.
    if (auto visible = main->is_visible(); visible.ok() && visible.value()) return;
    log_line("[window] 5s 前端未 ready_show，兜底显示");
    (void)shell::run_on_main_and_wait<void>(
        app, [](const shell::AppHandle& a) { return ready_show(a); });
}

void show_bar(const shell::AppHandle& app) {
    auto main = app->get_window("main");
    if (!main) return;
    (void)main->set_skip_taskbar(true);
    // The hidden case needs ready_show, since the bar may still be parked off screen.
    if (auto visible = main->is_visible(); visible.ok() && visible.value()) {
        (void)main->unminimize();
        (void)main->show();
        (void)main->set_focus();
        (void)shell::run_on_main_and_wait<void>(
            app, [](const shell::AppHandle& a) { return float_bar(a); });
    } else {
        (void)shell::run_on_main_and_wait<void>(
            app, [](const shell::AppHandle& a) { return ready_show(a); });
    }
}

void log_window_state(shell::Window& window, const std::string& tag) {
    const auto visible_r = window.is_visible();
    const bool visible = visible_r.ok() && visible_r.value();
    const auto scale_r = window.scale_factor();
    // Without a scale the logical values equal the physical ones.
    const double scale = scale_r.ok() ? scale_r.value() : 1.0;
    // Stays empty when its query fails and is then logged as None.
    std::optional<std::pair<std::int64_t, std::int64_t>> pos_px, size_px;
    std::optional<std::pair<double, double>> pos_logical, size_logical;
    if (auto p = window.outer_position(); p.ok()) {
        pos_px = std::pair<std::int64_t, std::int64_t>{p.value().x, p.value().y};
        pos_logical = std::pair{p.value().x / scale, p.value().y / scale};
    }
    if (auto s = window.outer_size(); s.ok()) {
        size_px = std::pair<std::int64_t, std::int64_t>{s.value().width, s.value().height};
        size_logical = std::pair{s.value().width / scale, s.value().height / scale};
    }
    logf(
        "[window] {} visible={} outer_pos_px={} outer_size_px={} logical_pos={} logical_size={} "
        "scale={}",
        tag, visible, some_pair(pos_px, &int_text), some_pair(size_px, &int_text),
        some_pair(pos_logical, &debug_real), some_pair(size_logical, &debug_real),
        fmt::format("{}", scale));
    if (pos_logical && size_logical) {
        const auto [x, y] = *pos_logical;
        const auto [w, h] = *size_logical;
        // A position of -0.5 passes; a bar parked at -10000 is reported.
        if (x < -1 || y < -1 || w < 1 || h < 1)
            logf("[window] 提示：屏外/隐藏 logical=({:.1f},{:.1f}) size=({:.1f}x{:.1f})", x, y, w,
                 h);
    }
}

}  // namespace zemlo::commands
