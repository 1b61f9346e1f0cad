/*
 * Window commands that answer their own call, with JSON on success or an error text. Those that
 * touch a window pass a lambda to run_on_main_and_wait and turn the Result it hands back into the
 * answer. Clearing the float guard and listing browsers do their work directly in the command.
 */
#include "commands/window_commands.h"

#include <fmt/format.h>

#include "commands/float_guard.h"
#include "commands/focus.h"
#include "commands/placement.h"
#include "core/log.h"
#include "shell/browsers.h"
#include "shell/linux/browser_probe.h"
#include "shell/main_thread.h"

namespace zemlo::commands {
namespace {

// Shared ending for commands that have no value to report: success becomes JSON null.
void answer_null(const InvokeCall& call, const Result<void>& r) {
    if (r) {
        call.resolver.resolve_json("null");
    } else {
        call.resolver.reject(r.error());
    }
}

}  // namespace

void window_float(InvokeCall& call) {
    answer_null(call, shell::run_on_main_and_wait<void>(
                          call.app, [](const shell::AppHandle& a) { return float_bar(a); }));
}

void window_clear_float_guard(InvokeCall& call) {
    // Relaxed order makes the store itself atomic but orders no other memory around it.
    FLOAT_GUARD_AT_MS.store(0, std::memory_order_relaxed);
    log_line("[window] float_guard cleared");
    call.resolver.resolve_json("null");
}

void window_rest(InvokeCall& call) {
    auto r = shell::run_on_main_and_wait<std::int64_t>(
        call.app, [](const shell::AppHandle& a) -> Result<std::int64_t> {
            auto main = a->get_window("main");
            // The lookup runs inside the task, so a window that is gone by then leads to a
            // rejection, not a null dereference.
            if (!main) return make_error("主窗口不存在");
            demote_to_rest_stack(*main);
            // The page gets 0 on every success: the level is a constant, not read back from the
            // window.
            const std::int64_t level = 0;
            logf("[window] rest level={}", level);
            return level;
        });
    if (r) {
        call.resolver.resolve_json(fmt::format("{}", r.value()));
    } else {
        call.resolver.reject(r.error());
    }
}

void window_is_foreground(InvokeCall& call) {
    auto r =
        shell::run_on_main_and_wait<bool>(call.app, [](const shell::AppHandle& a) -> Result<bool> {
            auto main = a->get_window("main");
            if (!main) return make_error("主窗口不存在");
            auto focused = main->is_focused();
            // A failed focus query is rejected rather than answered with false, which would read
            // as "not in front".
            if (!focused) return make_error(fmt::format("读焦点失败: {}", focused.error()));
            return focused.value();
        });
    if (r) {
        call.resolver.resolve_json(r.value() ? "true" : "false");
    } else {
        call.resolver.reject(r.error());
    }
}

void window_ready_show(InvokeCall& call) {
    answer_null(call, shell::run_on_main_and_wait<void>(
                          call.app, [](const shell::AppHandle& a) { return ready_show(a); }));
}

void window_steal_focus(InvokeCall& call) {
    auto r = shell::run_on_main_and_wait<FocusReport>(
        call.app, [](const shell::AppHandle& a) { return steal_focus(a); });
    if (r) {
        call.resolver.resolve_json(focus_report_json(r.value()));
    } else {
        call.resolver.reject(r.error());
    }
}

void list_installed_browsers(InvokeCall& call) {
    call.resolver.resolve_json(shell::list_installed_browsers_json(shell::system_browser_probe()));
}

}  // namespace zemlo::commands
