/*
 * Wires the shell together for one run of the program. The constructor collects the page scripts,
 * hand_over_to_running_copy settles whether this launch goes on, compose fills the service
 * registry, and start publishes the app and releases the hand-overs that came early. From then on
 * route takes calls from the page through the access check to a service or to the program's own
 * handler. Hand-overs come in on the guard's thread, so started_ and early_arrivals_ are shared
 * under hand_over_mu_.
 */
#include "shell/linux/host.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/env.h"
#include "core/log.h"
#include "shell/app_menu.h"
#include "shell/linux/autostart.h"
#include "shell/linux/browser_probe.h"
#include "shell/services.h"

namespace zemlo::shell {
namespace {

// Gives the first plug-in of that kind, or null; the pointer leads into spec.plugins and lasts as
// long as that vector is left alone.
const PluginSpec* find_plugin(const ShellSpec& spec, PluginKind kind) {
    for (const auto& p : spec.plugins)
        if (p.kind == kind) return &p;
    return nullptr;
}

// ZEMLO_CATALOG_URL moves the website catalogue the page fetches (to a local stand-in of the web
// site, for instance); the page checks the address itself.
std::optional<std::string> catalog_url_script() {
    auto url = env::trimmed("ZEMLO_CATALOG_URL");
    if (!url) return std::nullopt;
    // The doubled braces are fmt escapes for single ones. dump runs with ASCII output on, so
    // quotes, backslashes and non-ASCII characters arrive escaped and the address stays one
    // JavaScript string literal.
    return fmt::format(
        "if (location.protocol === 'zemlo:') "
        "Object.defineProperty(window, '__ZEMLO_CATALOG_URL__', {{ value: {} }});",
        nlohmann::json(*url).dump(-1, ' ', true));
}

}  // namespace

ShellHost::ShellHost(ShellSpec spec) : spec_(std::move(spec)) {
    // Reads spec_ and not the parameter, which has been moved from by now.
    if (const auto* opener = find_plugin(spec_, PluginKind::Opener);
        opener && opener->open_links_in_page)
        page_scripts_.emplace_back(OPENER_LINK_SCRIPT);
    if (auto script = catalog_url_script()) page_scripts_.push_back(std::move(*script));
}

ShellHost::~ShellHost() = default;

bool ShellHost::hand_over_to_running_copy() {
    const bool only = spec_.launch == Launch::HandOverOnly;
    // Without the plug-in there is no copy to look for: a normal launch goes on, a hand-over-only
    // launch ends.
    if (find_plugin(spec_, PluginKind::SingleInstance) == nullptr) return only;
    SingleInstanceOptions options;
    if (only) options.without_owner = WithoutOwner::LeaveIt;
    // The callback can fire on the guard's thread before start() has run, which is why
    // take_hand_over has a queue to fall back on.
    auto acquired = SingleInstance::acquire(
        spec_.context.config.identifier, this_process_hand_over(spec_.argv),
        [this](HandOver h) { take_hand_over(std::move(h)); }, options);
    if (!acquired) {
        logf("[single-instance] {}", acquired.error());
        // A guard that cannot be taken does not stop a normal launch; it goes on without one.
        return only;
    }
    auto value = acquired.take();
    if (value.role == InstanceRole::HandedOver) return true;
    if (only) {
        log_line(value.role == InstanceRole::NoneRunning
                     ? "[single-instance] no copy is running; nothing to hand over"
                     : "[single-instance] the running copy did not take the hand-over");
        return true;
    }
    std::lock_guard lk(guard_mu_);
    guard_ = std::move(value.guard);
    return false;
}

void ShellHost::compose(const AppHandle& app, const BackendServices& backend, HostDeps deps) {
    // The dependencies are completed before the first service is built, since the plug-in loop
    // below dereferences restart and config_folder without a check.
    if (!deps.launcher) deps.launcher = make_process_launcher();
    if (!deps.file_manager) deps.file_manager = session_file_manager();
    BrowserProbe& browsers = deps.browsers ? *deps.browsers : system_browser_probe();
    if (deps.executable.empty()) deps.executable = running_executable();
    if (!deps.restart) deps.restart = make_exec_restart(running_executable(), spec_.argv);
    if (!deps.config_folder) {
        auto folder = default_config_folder();
        if (!folder.ok()) logf("[autostart] unavailable: {}", folder.error());
        // An empty string, unlike an unset optional, records that the lookup was made and gave no
        // folder; the autostart service is still registered.
        deps.config_folder = folder.ok() ? folder.take() : std::string();
    }

    register_core_services(services_, spec_.context);
    services_.add(std::make_unique<AppMenuService>());
    for (const auto& plugin : spec_.plugins) {
        switch (plugin.kind) {
            case PluginKind::SingleInstance:  // a guard, not a service
                break;
            case PluginKind::Opener:
                services_.add(
                    std::make_unique<OpenerService>(deps.launcher, browsers, deps.file_manager));
                break;
            case PluginKind::Clipboard:
                // A backend that brings no clipboard leaves the service unregistered, so route
                // answers such calls with "not found".
                if (backend.clipboard) services_.add(backend.clipboard());
                break;
            case PluginKind::Updater:
                services_.add(std::make_unique<UpdaterService>(
                    deps.updater ? *deps.updater : updater_config(spec_.context)));
                break;
            case PluginKind::Process:
                services_.add(std::make_unique<ProcessService>(app, *deps.restart));
                break;
            case PluginKind::GlobalShortcut:
                if (backend.global_shortcut) services_.add(backend.global_shortcut());
                break;
            case PluginKind::Autostart:
                services_.add(std::make_unique<AutostartService>(
                    *deps.config_folder, deps.executable, plugin.autostart_name,
                    plugin.autostart_args));
                break;
        }
    }
}

void ShellHost::take_hand_over(HandOver hand_over) {
    AppHandle app;
    {
        std::lock_guard lk(hand_over_mu_);
        // The weak pointer is empty before start() and again once the app is gone; lock() gives a
        // strong reference that keeps the app alive through act_on.
        app = started_.lock();
        // A launch in the first moments of this copy is still owed its window.
        if (!app) {
            early_arrivals_.push_back(std::move(hand_over));
            return;
        }
    }
    // Called after the lock is released, so posting to the main thread never happens while
    // hand_over_mu_ is held.
    act_on(app, std::move(hand_over));
}

void ShellHost::act_on(const AppHandle& app, HandOver hand_over) const {
    const PluginSpec* guard_spec = find_plugin(spec_, PluginKind::SingleInstance);
    // The task built below copies the handler and owns the hand-over, so it does not reach back
    // into this host when it runs later.
    if (guard_spec == nullptr || !guard_spec->on_second_instance) return;
    (void)app->run_on_main(MainTask([app, on_second = guard_spec->on_second_instance,
                                     h = std::move(hand_over)] { on_second(app, h.args, h.cwd); }));
}

void ShellHost::start(const AppHandle& app) {
    if (auto main = app->get_window("main")) {
        if (auto forwarded = forward_window_events(app, *main); !forwarded.ok())
            logf("[shell] window events will not reach the page: {}", forwarded.error());
    }
    // Runs before started_ is set, so a hand-over that arrives during setup is queued and the
    // handler meets a program that is set up.
    if (spec_.setup) spec_.setup(app);
    std::vector<HandOver> early;
    {
        // Publishing the app and emptying the queue under one lock leaves no gap: a hand-over is
        // either in the swapped list or finds started_ set.
        std::lock_guard lk(hand_over_mu_);
        started_ = app;
        early.swap(early_arrivals_);
    }
    for (auto& hand_over : early) act_on(app, std::move(hand_over));
}

void ShellHost::route(InvokeCall call, const RequestOrigin& origin,
                      std::string_view webview_label) const {
    // The check comes before the lookup, so a refused caller gets the refusal whether or not the
    // command exists.
    const auto decision = check_command_access(spec_.context.acl, call.command, call.window_label,
                                               webview_label, origin);
    if (!decision.allowed) {
        call.resolver.reject(decision.refusal);
        return;
    }
    // Name and resolver are copied because the handlers get call by reference and may move from
    // it, while the rejections below still need both.
    const std::string full = call.command;
    const std::string_view name = full;
    const Resolver resolver = call.resolver;
    if (name.starts_with("plugin:")) {
        const auto bar = name.find('|');
        // In "plugin:opener|open_url" the bar is at 13, so 6 characters from position 7 give
        // "opener" and the rest after the bar is the command. Without a bar the command is empty.
        const auto service_name =
            name.substr(7, bar == std::string_view::npos ? std::string_view::npos : bar - 7);
        const auto command =
            bar == std::string_view::npos ? std::string_view() : name.substr(bar + 1);
        Service* service = services_.find(service_name);
        if (service == nullptr) {
            resolver.reject(fmt::format("plugin {} not found", service_name));
            return;
        }
        // False means that the service does not know the command, and the answer is then given
        // here.
        if (!service->handle(command, call, decision.scopes))
            resolver.reject(fmt::format("Command {} not found", full));
        return;
    }
    if (spec_.invoke_handler == nullptr || !spec_.invoke_handler(call))
        resolver.reject(fmt::format("Command {} not found", full));
}

}  // namespace zemlo::shell
