/*
 * Decides when the bar leaves the always-on-top band after losing focus. on_window_event demotes
 * it at once if the float guard has run out; otherwise a thread runs delayed_demotion, which
 * sleeps and checks again until the focus returns, the guard expires or the rounds are used up.
 * The shared guard time is read afresh in each round, since a new raise may have moved it.
 */
#include "commands/rest_policy.h"

#include "commands/float_guard.h"
#include "commands/focus.h"
#include "commands/window_env.h"
#include "core/log.h"

namespace zemlo::commands {
namespace {

constexpr std::uint64_t kMargin = 40;
constexpr int kRounds = 8;

// Elapsed time since the last raise; nothing when the clock reads before 1970.
std::optional<std::uint64_t> elapsed_since_guard(std::uint64_t guard) {
    const std::int64_t now = window_env().clock->now_unix_ms();
    if (now < 0) return std::nullopt;
    const auto n = static_cast<std::uint64_t>(now);
    // A clock set back behind the stamp counts as no time elapsed, not as a huge unsigned
    // difference.
    return n > guard ? n - guard : 0;
}

bool guard_expired(std::uint64_t guard) {
    // Zero means no raise on record, so there is nothing to protect.
    if (guard == 0) return true;
    auto elapsed = elapsed_since_guard(guard);
    // An unusable clock keeps the guard up; the round limit in delayed_demotion still ends the
    // wait.
    return elapsed && *elapsed >= FLOAT_GUARD_MS;
}

}  // namespace

std::uint64_t recheck_delay_ms() {
    const std::uint64_t guard = FLOAT_GUARD_AT_MS.load(std::memory_order_relaxed);
    auto elapsed = elapsed_since_guard(guard);
    if (!elapsed) return FLOAT_GUARD_MS + kMargin;
    // 300 ms after a raise gives 500 + 40 = 540; from 800 ms on only the margin of 40 is left.
    const std::uint64_t rest = *elapsed > FLOAT_GUARD_MS ? 0 : FLOAT_GUARD_MS - *elapsed;
    return rest + kMargin;
}

void on_window_event(const shell::AppHandle& app, const std::shared_ptr<shell::Window>& window,
                     const shell::WindowEvent& event) {
    if (event.kind != shell::WindowEventKind::Focused) return;
    emit_foreground(*window, event.focused);
    logf("[window] Focused={}", event.focused);
    if (event.focused) return;

    const std::uint64_t guard = FLOAT_GUARD_AT_MS.load(std::memory_order_relaxed);
    if (guard_expired(guard)) {
        log_line("[window] lost focus → rest stack");
        demote_to_rest_stack(*window);
        return;
    }
    const std::uint64_t delay = recheck_delay_ms();
    logf("[window] lost focus，浮起保护中，{}ms 后再确认降级", delay);
    window_env().spawn_thread([app, window, delay] { delayed_demotion(app, window, delay); });
}

void delayed_demotion(const shell::AppHandle& app, const std::shared_ptr<shell::Window>& window,
                      std::uint64_t first_delay_ms) {
    const auto& env = window_env();
    std::uint64_t delay = first_delay_ms;
    for (int round = kRounds; round > 0; --round) {
        env.sleeper->sleep_for(std::chrono::milliseconds(delay));
        if (auto focused = window->is_focused(); focused.ok() && focused.value()) {
            log_line("[window] 延迟降级跳过：已重新聚焦");
            return;
        }
        if (guard_expired(FLOAT_GUARD_AT_MS.load(std::memory_order_relaxed))) {
            log_line("[window] 延迟降级 → rest stack");
            demote_to_rest_stack(*window);
            return;
        }
        delay = recheck_delay_ms();
        logf("[window] 浮起保护仍在，再等 {}ms", delay);
    }
    // The guard no longer counts here; only a focused bar is spared.
    if (auto focused = window->is_focused(); focused.ok() && focused.value()) return;
    log_line("[window] 延迟降级超时 → 强制 rest stack");
    demote_to_rest_stack(*window);
}

}  // namespace zemlo::commands
