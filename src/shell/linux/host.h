#pragma once

// The one wiring of the shell that both backends run (and with them zemlo-cli and the tests): the
// access gate, the services composed in the order of the program's plug-ins, the routing of every
// call from the page, the single-instance guard, and the start of the program once its windows
// exist.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/builder.h"
#include "shell/gate.h"
#include "shell/linux/opener.h"
#include "shell/linux/process_service.h"
#include "shell/linux/single_instance.h"
#include "shell/linux/updater.h"
#include "shell/service.h"

namespace zemlo::shell {

class BrowserProbe;

// The services a backend brings of its own; one it does not bring is not offered.
struct BackendServices {
    std::function<std::unique_ptr<Service>()> clipboard;
    std::function<std::unique_ptr<Service>()> global_shortcut;
};

// What tests put in place of the system; each member left empty takes the real thing.
struct HostDeps {
    std::shared_ptr<Launcher> launcher;         // programs started for real
    std::shared_ptr<FileManager> file_manager;  // session_file_manager()
    BrowserProbe* browsers = nullptr;           // system_browser_probe(); must outlive the host
    std::optional<std::string> config_folder;   // default_config_folder(); "" for none
    std::string executable;                     // running_executable()
    std::optional<RestartFn> restart;           // this program again; an empty one: refused
    std::optional<UpdaterConfig> updater;       // updater_config() of the context
};

class ShellHost {
public:
    explicit ShellHost(ShellSpec spec);
    ~ShellHost();
    ShellHost(const ShellHost&) = delete;
    ShellHost& operator=(const ShellHost&) = delete;

    const ShellSpec& spec() const { return spec_; }
    const AppContext& context() const { return spec_.context; }

    // Before anything else of this copy starts, when the program asks for one copy per user:
    // takes the guard, or hands this launch over to the copy that holds it. True when the other
    // copy took it, so this one ends with status 0; always true for a Launch::HandOverOnly
    // launch, which never takes the guard. Hand-overs that reach this copy later go to the
    // program's handler on the event-loop thread once start() has run; those that arrive before
    // are kept until then.
    bool hand_over_to_running_copy();

    // Builds the services, once, before the first call: the window, event, app and menu
    // services, then one per plug-in in the program's order.
    void compose(const AppHandle& app, const BackendServices& backend = {}, HostDeps deps = {});

    // Event-loop thread, once the windows exist: the window `main` sends its events to the page,
    // the program's setup hook runs, then the hand-overs that arrived before are acted on.
    void start(const AppHandle& app);

    // One call from the page: the gate, then a service or the program's own commands. The call
    // is always answered. Any thread.
    void route(InvokeCall call, const RequestOrigin& origin, std::string_view webview_label) const;

    // Scripts every page runs at document start, after the bridge.
    const std::vector<std::string>& page_scripts() const { return page_scripts_; }

private:
    // The guard's thread.
    void take_hand_over(HandOver hand_over);
    void act_on(const AppHandle& app, HandOver hand_over) const;

    ShellSpec spec_;
    ServiceRegistry services_;
    std::vector<std::string> page_scripts_;
    std::mutex hand_over_mu_;
    std::weak_ptr<App> started_;            // set by start()
    std::vector<HandOver> early_arrivals_;  // before start()
    std::mutex guard_mu_;
    // Last: it goes first, so its thread never finds the members above gone.
    std::unique_ptr<SingleInstance> guard_;
};

}  // namespace zemlo::shell
