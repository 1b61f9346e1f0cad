#pragma once

#include "shell/bridge.h"
#include "shell/builder.h"

namespace zemlo::shell::gtk {

// Takes the single-instance guard before anything else starts. Gives true when another copy
// took this launch's hand-over, so this copy must end with status 0.
bool hand_over_to_running_copy(const ShellSpec& spec,
                               const std::function<AppHandle()>& app_when_ready);

// Releases the guard so a restarted copy can take it.
void release_single_instance();

// The plug-in services of the shell that every backend shares (opener, process, autostart, menu,
// updater).
void register_plugin_services(ServiceRegistry& registry, const AppHandle& app,
                              const ShellSpec& spec);

}  // namespace zemlo::shell::gtk
