#pragma once

#include <atomic>
#include <cstdint>

#include "core/result.h"
#include "shell/shell.h"

namespace zemlo {

// Unix milliseconds of the bar's last raise to the top; 0 when none.
extern std::atomic<std::uint64_t> FLOAT_GUARD_AT_MS;

}  // namespace zemlo

namespace zemlo::commands {

// Now in Unix milliseconds for the float guard; 0 when the clock reads before 1970.
std::uint64_t guard_now_ms();

// Records the raise in FLOAT_GUARD_AT_MS, then makes the bar always on top.
void raise_on_top(shell::Window& window);

// Raises and focuses the bar (body run on the event-loop thread).
Result<void> float_bar(const shell::AppHandle& app);

// Always-on-top off, then the ordinary stacking band without moving or activating the bar.
void demote_to_rest_stack(shell::Window& window);

}  // namespace zemlo::commands
