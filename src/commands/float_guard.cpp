/*
 * Moves the bar between the always-on-top band and the ordinary stack. A raise also stamps the
 * guard time, which the focus-loss handling reads to decide whether to demote the bar at once or
 * wait.
 */
#include "commands/float_guard.h"

#include "commands/window_env.h"
#include "core/log.h"

namespace zemlo {

std::atomic<std::uint64_t> FLOAT_GUARD_AT_MS{0};

}  // namespace zemlo

namespace zemlo::commands {

std::uint64_t guard_now_ms() {
    const std::int64_t now = window_env().clock->now_unix_ms();
    return now < 0 ? 0 : static_cast<std::uint64_t>(now);
}

void raise_on_top(shell::Window& window) {
    // Stamped first, so the guard starts even when the window call fails.
    FLOAT_GUARD_AT_MS.store(guard_now_ms(), std::memory_order_relaxed);
    if (auto r = window.set_always_on_top(true); !r)
        logf("[window] set_always_on_top 失败: {}", r.error());
}

Result<void> float_bar(const shell::AppHandle& app) {
    auto main = app->get_window("main");
    if (!main) return make_error("主窗口不存在");
    raise_on_top(*main);
    if (auto r = main->set_focus(); !r) logf("[window] float set_focus 失败: {}", r.error());
    // Raises again after the focus change, which also restarts the guard from this moment.
    raise_on_top(*main);
    return {};
}

void demote_to_rest_stack(shell::Window& window) {
    if (auto r = window.set_always_on_top(false); !r)
        logf("[window] set_always_on_top(false) 失败: {}", r.error());
    // Runs even when clearing the flag failed.
    auto restacked = window.restack_not_topmost();
    if (restacked.is(shell::RestackFailure::NoHandle)) {
        logf("[window] 取 HWND 失败: {}", restacked.error().text);
    } else if (!restacked) {
        logf("[window] SetWindowPos HWND_NOTOPMOST 失败: {}", restacked.error().text);
    }
}

}  // namespace zemlo::commands
