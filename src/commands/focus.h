#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/result.h"
#include "shell/shell.h"

namespace zemlo::commands {

struct FocusReport {
    bool is_key_window = true;
    bool webview_first_responder = true;
};

extern const char* const FOCUS_SCRIPT;
extern const char* const KEY_READY_SCRIPT;
inline constexpr int FOCUS_RETRY_DELAYS_MS[] = {80, 200, 400, 700};

std::string foreground_script(bool focused);

// Tells the page whether the bar is the key window.
void emit_foreground(shell::Window& window, bool focused);

// Brings the bar forward and the keyboard focus into the page (event-loop thread).
Result<FocusReport> steal_focus(const shell::AppHandle& app);

// One page-level pass of the retry loop (event-loop thread).
FocusReport focus_composer(shell::Window& window);

void focus_retry_loop(const std::shared_ptr<shell::Window>& window, const shell::AppHandle& app);

std::string focus_report_json(const FocusReport& r);

}  // namespace zemlo::commands
