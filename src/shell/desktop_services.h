#pragma once

// The plug-in services every desktop backend shares: opener, process, launch at login and the
// (undrawn) application menu. The clipboard and global shortcuts belong to the backend itself.

#include <memory>
#include <string>
#include <vector>

#include "commands/browsers.h"
#include "shell/bridge.h"
#include "shell/opener.h"
#include "shell/process_service.h"

namespace zemlo::shell {

struct DesktopServiceDeps {
    std::shared_ptr<Launcher> launcher;  // none: programs are started for real
    commands::BrowserProbe* browsers =
        nullptr;                // none: system_browser_probe(); must outlive the registry
    std::string config_folder;  // none: default_config_folder()
    std::string executable;     // none: running_executable()
    std::string autostart_name = "Zemlo";
    std::vector<std::string> autostart_args;
    RestartFn restart;  // none: "restart" is refused
};

void register_desktop_services(ServiceRegistry& registry, const AppHandle& app,
                               DesktopServiceDeps deps);

}  // namespace zemlo::shell
