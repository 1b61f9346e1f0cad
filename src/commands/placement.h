#pragma once

#include <string>

#include "core/result.h"
#include "shell/shell.h"

namespace zemlo::commands {

// Places the bar 12 logical pixels from the left and below the top of its monitor's work area,
// shows it and puts it into the rest stack. Runs on the event-loop thread.
Result<void> ready_show(const shell::AppHandle& app);

// Parks the hidden bar after 80 ms and shows it itself when the page has not done so by ~5 s.
void ready_show_watchdog(const shell::AppHandle& app);

// Brings the bar back from the tray.
void show_bar(const shell::AppHandle& app);

void log_window_state(shell::Window& window, const std::string& tag);

// Real formatted the way the diagnostics print them: at least one decimal (12.0).
std::string debug_real(double v);

}  // namespace zemlo::commands
