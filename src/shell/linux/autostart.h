#pragma once

// Launch at login ("plugin:autostart|…") through an XDG autostart entry,
// <config folder>/autostart/zemlo.desktop, which starts the running executable.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/service.h"

namespace zemlo::shell {

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
[[nodiscard]] Result<std::string> default_config_folder();

// One argument of an Exec line: quoted and escaped by the Desktop Entry rules (the quoting rule,
// "%" doubled, then the escapes of string values).
std::string desktop_exec_argument(std::string_view arg);

// Commands and answers (none takes arguments):
//   is_enabled   true only when the entry exists, starts our executable and is not switched off
//                (Hidden=true or X-GNOME-Autostart-enabled=false)
//   enable       null; writes the entry (replacing it atomically)
//   disable      null; removes the entry (none is fine)
class AutostartService final : public TableService<AutostartService> {
public:
    AutostartService(std::string config_folder, std::string executable, std::string entry_name,
                     std::vector<std::string> args = {});

    std::string_view name() const override { return "autostart"; }

    [[nodiscard]] Result<bool> is_enabled() const;
    [[nodiscard]] Result<void> enable() const;
    [[nodiscard]] Result<void> disable() const;

    std::string entry_path() const;
    std::string entry_text() const;

private:
    friend TableService;
    struct Command {
        std::string_view name;
        Answer (*body)(const AutostartService& service);
    };
    static std::span<const Command> commands();
    void run(const Command& command, InvokeCall& call, const Scopes& scopes);

    std::string config_folder_;
    std::string executable_;
    std::string entry_name_;
    std::vector<std::string> args_;
};

}  // namespace zemlo::shell
