/*
 * Fills in whatever the caller left out of the dependencies, then registers the shared services.
 * The defaults must be settled first, because registration moves the values out of `deps`.
 */
#include "shell/desktop_services.h"

#include "core/log.h"
#include "shell/app_menu.h"
#include "shell/autostart.h"

namespace zemlo::shell {

void register_desktop_services(ServiceRegistry& registry, const AppHandle& app,
                               DesktopServiceDeps deps) {
    if (!deps.launcher) deps.launcher = make_process_launcher();
    // Passed on by reference and not owned here, unlike the launcher, which is moved into the
    // opener service.
    commands::BrowserProbe& browsers =
        deps.browsers ? *deps.browsers : commands::system_browser_probe();
    if (deps.executable.empty()) deps.executable = running_executable();
    if (deps.config_folder.empty()) {
        auto folder = default_config_folder();
        if (folder.ok()) {
            deps.config_folder = folder.take();
        } else {
            // Failing to find the folder does not stop the start: the autostart service is still
            // registered, with an empty folder.
            logf("[autostart] unavailable: {}", folder.error());
        }
    }

    // In the order the program registers its plug-ins.
    registry.add(std::make_unique<OpenerService>(std::move(deps.launcher), browsers));
    registry.add(std::make_unique<ProcessService>(app, std::move(deps.restart)));
    registry.add(std::make_unique<AutostartService>(
        std::move(deps.config_folder), std::move(deps.executable), std::move(deps.autostart_name),
        std::move(deps.autostart_args)));
    registry.add(std::make_unique<AppMenuService>());
}

}  // namespace zemlo::shell
