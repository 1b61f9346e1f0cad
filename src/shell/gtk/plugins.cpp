/*
 * Connects the plug-ins listed in the launch spec to the services behind them. The single-instance
 * check either reports that another copy took the launch or stores the acquired guard in a
 * process-wide slot protected by a mutex. The restart function registered later empties that
 * guard's claim through release_single_instance.
 */
#include "shell/gtk/plugins.h"

#include <mutex>

#include "core/log.h"
#include "shell/desktop_services.h"
#include "shell/process_service.h"
#include "shell/single_instance.h"
#include "shell/updater.h"

namespace zemlo::shell::gtk {
namespace {

std::mutex g_guard_mu;
std::unique_ptr<SingleInstance> g_guard;

}  // namespace

bool hand_over_to_running_copy(const ShellSpec& spec,
                               const std::function<AppHandle()>& app_when_ready) {
    const PluginSpec* guard_spec = nullptr;
    // The loop does not stop at a match, so the last single-instance entry counts.
    for (const auto& p : spec.plugins)
        if (p.kind == PluginKind::SingleInstance) guard_spec = &p;
    if (guard_spec == nullptr) return false;
    auto on_second = guard_spec->on_second_instance;
    auto acquired = SingleInstance::acquire(
        spec.context.config.identifier, this_process_hand_over(spec.argv),
        [on_second, app_when_ready](HandOver h) {
            // Asked at each hand-over, because the guard is taken before the application exists; a
            // null answer drops the hand-over.
            AppHandle app = app_when_ready();
            if (!app || !on_second) return;
            (void)app->run_on_main(
                MainTask([app, on_second, h = std::move(h)] { on_second(app, h.args, h.cwd); }));
        });
    if (!acquired) {
        logf("[single-instance] {}", acquired.error());
        // False means "go on starting", so a guard that cannot be acquired does not stop this
        // copy.
        return false;
    }
    auto value = acquired.take();
    if (value.role == InstanceRole::HandedOver) return true;
    std::lock_guard lk(g_guard_mu);
    // Kept beyond this call, since the guard must outlast the launch check.
    g_guard = std::move(value.guard);
    return false;
}

void release_single_instance() {
    std::lock_guard lk(g_guard_mu);
    if (g_guard) g_guard->release();
}

void register_plugin_services(ServiceRegistry& registry, const AppHandle& app,
                              const ShellSpec& spec) {
    DesktopServiceDeps deps;
    // With several autostart entries the last one wins; with none the defaults stay.
    for (const auto& p : spec.plugins) {
        if (p.kind == PluginKind::Autostart) {
            deps.autostart_name = p.autostart_name;
            deps.autostart_args = p.autostart_args;
        }
    }
    deps.restart =
        make_exec_restart(running_executable(), spec.argv, [] { release_single_instance(); });
    register_desktop_services(registry, app, std::move(deps));
    registry.add(std::make_unique<UpdaterService>(updater_config(spec.context)));
}

}  // namespace zemlo::shell::gtk
