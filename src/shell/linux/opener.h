#pragma once

// The opener service ("plugin:opener|…"): hands links to the system's default handler or to an
// installed browser, and shows a file in its folder. Nothing the page sends reaches a shell: every
// program is started from an argument vector.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "shell/linux/file_manager.h"
#include "shell/service.h"

namespace zemlo::shell {

class BrowserProbe;

class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts argv[0] (searched on PATH when it holds no slash) with the arguments that follow,
    // detached from this process; does not wait for it to end.
    [[nodiscard]] virtual Result<void> spawn(const std::vector<std::string>& argv) = 0;
};

// Starts programs for real: posix_spawn in a session of their own, stdin from /dev/null, no
// inherited descriptors beyond stdout and stderr, reaped by a thread of their own.
std::shared_ptr<Launcher> make_process_launcher();

// Shows the item at the absolute, existing `path` in its folder: selected there by the file
// manager when one offers that (none given: none asked), else the folder opened by the system's
// default handler.
[[nodiscard]] Result<void> reveal_in_folder(const std::string& path, Launcher& launcher,
                                            FileManager* file_manager);

// Whether the opener accepts `url` as a link: http or https with a host, or mailto/tel when no
// application is named; no control characters, valid UTF-8.
[[nodiscard]] bool is_openable_url(std::string_view url, bool names_application);

// Commands, arguments and answers:
//   open_url            {url: string, with?: string|null}   null
//       `with` is the program path of an installed browser, exactly as list_installed_browsers
//       gives it; without it the system's default handler (xdg-open) opens the url.
//   reveal_item_in_dir  {path: string}                       null
//       shows an existing absolute path in its folder (reveal_in_folder).
class OpenerService final : public TableService<OpenerService> {
public:
    OpenerService(std::shared_ptr<Launcher> launcher, BrowserProbe& browsers,
                  std::shared_ptr<FileManager> file_manager = nullptr);

    std::string_view name() const override { return "opener"; }

private:
    friend TableService;
    struct Command {
        std::string_view name;
        Result<void> (OpenerService::*body)(const InvokeCall& call, const Scopes& scopes);
    };
    static std::span<const Command> commands();
    void run(const Command& command, InvokeCall& call, const Scopes& scopes);

    Result<void> open_url(const InvokeCall& call, const Scopes& scopes);
    Result<void> reveal_item_in_dir(const InvokeCall& call, const Scopes& scopes);
    bool is_installed_browser(const std::string& app);

    std::shared_ptr<Launcher> launcher_;
    BrowserProbe& browsers_;
    std::shared_ptr<FileManager> file_manager_;
};

// Run in the page at document start, after the bridge script, when link handling is on: a primary
// click (no Meta or Alt) on a link with an address that asks for a new window (target "_blank", or
// Ctrl or Shift held) and points to http:, https:, mailto: or tel: leaves the webview through
// "plugin:opener|open_url". Clicks the page already cancelled are left alone.
extern const char* const OPENER_LINK_SCRIPT;

}  // namespace zemlo::shell
