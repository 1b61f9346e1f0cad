#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/builder.h"

namespace zemlo {

// The command dispatcher: takes the call when its name is one of the program's commands.
bool invoke_handler(shell::InvokeCall& call);

// Whether `name` is one of the program's own commands (not a service's).
bool is_command(std::string_view name);

// The setup hook, run once on the event-loop thread after the window `main` exists.
void setup_app(const shell::AppHandle& app);

// A later launch handed over: it brings the bar forward, or quits the program when it asks to.
void on_second_instance(const shell::AppHandle& app, const std::vector<std::string>& args,
                        const std::string& cwd);

// The plug-in services in registration order.
std::vector<shell::PluginSpec> plugin_specs();

// What the program hands to a shell: its plug-ins, commands, setup hook and built-in
// configuration, and its command line.
shell::ShellSpec program_spec(std::vector<std::string> argv);

// The program's main routine; never returns.
[[noreturn]] void run(shell::ShellRunner runner, std::vector<std::string> argv);

// Ends the process at once with `text` on standard error; no clean-up runs.
[[noreturn]] void fatal(const std::string& text);

}  // namespace zemlo
