#pragma once

#include <string>

#include "core/result.h"
#include "shell/shell.h"

namespace zemlo::commands {

// Creates the tray icon with its three items; the first failure ends it with its text.
Result<void> install_tray(const shell::AppHandle& app);

// Ends the application with status 0, as the menu's "退出" does.
void quit_app(const shell::AppHandle& app);

void on_tray_icon_event(const shell::AppHandle& app, const shell::TrayIconEvent& event);
void on_tray_menu_event(const shell::AppHandle& app, const std::string& item_id);

}  // namespace zemlo::commands
