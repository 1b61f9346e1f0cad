#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/app_context.h"
#include "shell/invoke.h"

namespace zemlo::shell {

enum class PluginKind {
    SingleInstance,
    Opener,
    Clipboard,
    Updater,
    Process,
    GlobalShortcut,
    Autostart
};

using SecondInstanceHandler = std::function<void(
    const AppHandle&, const std::vector<std::string>& args, const std::string& cwd)>;

struct PluginSpec {
    PluginKind kind;
    SecondInstanceHandler on_second_instance;  // SingleInstance
    bool open_links_in_page = false;  // Opener: takes qualifying link clicks out of the page
    std::string autostart_name;       // Autostart
    std::vector<std::string> autostart_args;  // Autostart
};

// How this launch meets a copy of the program that is already running.
enum class Launch {
    Run,           // hands over to the running copy, or runs as the one copy
    HandOverOnly,  // hands over to the running copy when there is one, and ends either way
};

// Gives true when the call was taken; false leaves it unanswered for the shell to refuse.
using InvokeHandler = bool (*)(InvokeCall& call);
using SetupHook = void (*)(const AppHandle& app);

// Everything the program hands to a shell backend.
struct ShellSpec {
    std::vector<PluginSpec> plugins;  // in registration order
    InvokeHandler invoke_handler = nullptr;
    SetupHook setup = nullptr;
    AppContext context;
    std::vector<std::string> argv;
    Launch launch = Launch::Run;
};

// A backend builds the shell and runs its event loop on the calling thread; gives the exit code.
using ShellRunner = int (*)(ShellSpec spec);

}  // namespace zemlo::shell
