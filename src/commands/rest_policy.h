#pragma once

#include <cstdint>
#include <memory>

#include "shell/shell.h"

namespace zemlo::commands {

inline constexpr std::uint64_t FLOAT_GUARD_MS = 800;

// The bar's window-event handler: only focus changes do anything.
void on_window_event(const shell::AppHandle& app, const std::shared_ptr<shell::Window>& window,
                     const shell::WindowEvent& event);

// Demotes the bar once the float guard has run out and the bar still has no focus.
void delayed_demotion(const shell::AppHandle& app, const std::shared_ptr<shell::Window>& window,
                      std::uint64_t first_delay_ms);

// Milliseconds until the guard has run out, plus the re-check margin (840 before 1970).
std::uint64_t recheck_delay_ms();

}  // namespace zemlo::commands
