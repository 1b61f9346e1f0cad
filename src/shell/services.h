#pragma once

// The shell's own services the page reaches as "plugin:window|…", "plugin:event|…" and
// "plugin:app|…". They act only through shell::Window and shell::App, so every backend shares
// them.

#include "shell/app_context.h"
#include "shell/service.h"

namespace zemlo::shell {

// The version of the shell itself, reported by "plugin:app|shell_version".
inline constexpr const char* kShellVersion = ZEMLO_VERSION;

void register_core_services(ServiceRegistry& registry, const AppContext& context);

// Sends the window's events to the page as shell events (sizes and positions in physical pixels):
//   "window:focus", "window:blur"          payload null
//   "window:resized"                       {width, height}
//   "window:moved"                         {x, y}
//   "window:scale-changed"                 {scaleFactor}
//   "window:close-requested", "window:destroyed"   payload null
[[nodiscard]] Result<void> forward_window_events(const AppHandle& app, Window& window);

}  // namespace zemlo::shell
