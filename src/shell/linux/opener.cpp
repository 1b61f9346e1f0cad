/*
 * Opens links and reveals files for the page by starting other programs. A URL has to pass both
 * the scopes of the call and is_openable_url, and then goes to xdg-open or to a browser that the
 * lookup itself reports as installed. A path goes to the file manager first, with xdg-open on the
 * containing folder as the fallback. Programs are started through Launcher with an argument vector
 * and no shell, and success means started, not finished. The script at the end turns link clicks
 * in the page into open_url calls.
 */
#include "shell/linux/opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "core/args.h"
#include "core/runtime.h"
#include "core/text.h"
#include "shell/browsers.h"

extern char** environ;

namespace zemlo::shell {
namespace {

class ProcessLauncher final : public Launcher {
public:
    Result<void> spawn(const std::vector<std::string>& argv) override {
        if (argv.empty() || argv.front().empty()) return make_error("nothing to start");
        // The pointers borrow from argv, which outlives the spawn call; the const_cast is there
        // because posix_spawnp takes char* const[].
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child reads end of file instead of our terminal's input; stdout and stderr stay
        // shared with us.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // Closes descriptors from 3 up in the child, so a long-lived browser does not hold our
        // files and sockets open.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);

        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        // A session of its own: the child outlives us and gets none of our terminal's signals.
        posix_spawnattr_setflags(
            &attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        sigset_t none;
        sigemptyset(&none);
        // The signal mask is inherited too; without this a child started from a thread that blocks
        // signals would keep them blocked.
        posix_spawnattr_setsigmask(&attr, &none);
        // Ignored signals would survive the exec.
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int sig : {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM})
            sigaddset(&defaults, sig);
        posix_spawnattr_setsigdefault(&attr, &defaults);

        pid_t pid = 0;
        // Looks a name without a slash up on the PATH. The error comes back as the return value
        // and not in errno, hence strerror(rc).
        const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            return make_error(
                fmt::format("failed to start {}: {}", argv.front(), std::strerror(rc)));

        // Waiting on this one pid works whatever SIGCHLD handling the rest of the process has.
        // Without a thread to reap it the child stays a zombie until we exit; it still started.
        (void)runtime::start_detached([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        });
        return ok();
    }
};

// C0 controls, DEL and C1 controls (U+0080..U+009F, encoded C2 80..C2 9F).
bool has_control_characters(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x20 || b == 0x7F) return true;
        // C2 85 is refused while C2 A0, the no-break space, passes. The lower bound needs no test
        // because callers check for valid UTF-8 first, where a byte after C2 is at least 0x80.
        if (b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

bool is_scheme_char(char c, bool first) {
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first) return alpha;
    return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool has_host(std::string_view rest) {
    if (!rest.starts_with("//")) return false;
    rest.remove_prefix(2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // Browsers read a backslash in a web address as a slash, so they could see another host than
    // the one found here.
    if (authority.find_first_of(" \\") != std::string_view::npos) return false;
    // The last "@" ends the user part, so an earlier one cannot pass for the start of the host.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        // An IPv6 address holds colons of its own, so it is measured by its brackets: "[::1]"
        // closes at 4 and passes, "[]" closes at 1 and fails.
        return close != std::string_view::npos && close > 1;
    }
    return !authority.substr(0, authority.find(':')).empty();
}

}  // namespace

std::shared_ptr<Launcher> make_process_launcher() {
    return std::make_shared<ProcessLauncher>();
}

bool is_openable_url(std::string_view url, bool names_application) {
    if (!text::is_valid_utf8(url) || has_control_characters(url)) return false;
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    // The scheme has to start with a letter, so an accepted URL cannot begin with "-" and be taken
    // for an option by the program that gets it.
    for (std::size_t i = 0; i < colon; ++i)
        if (!is_scheme_char(url[i], i == 0)) return false;
    const std::string scheme = text::ascii_lower(url.substr(0, colon));
    const std::string_view rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") return has_host(rest);
    // Mail and phone links go to the desktop's default program only; with a named application they
    // are refused.
    if (scheme == "mailto" || scheme == "tel") return !names_application && !rest.empty();
    return false;
}

Result<void> reveal_in_folder(const std::string& path, Launcher& launcher,
                              FileManager* file_manager) {
    if (!path.starts_with('/') || !text::is_valid_utf8(path) || has_control_characters(path))
        return make_error(fmt::format("Not allowed to reveal {}", path));
    struct stat st {};
    // stat follows symbolic links, so a link whose target is gone is reported as not existing.
    if (::stat(path.c_str(), &st) != 0)
        return make_error(fmt::format("Path {} does not exist", path));
    // Normalising "/a/b/../c/" gives "/a/c/", which has no file name; dropping the trailing slash
    // makes it "/a/c", so that "/a" is the folder shown and not "/a/c" itself.
    std::filesystem::path item = std::filesystem::path(path).lexically_normal();
    if (!item.has_filename() && item.has_parent_path() && item != item.root_path())
        item = item.parent_path();
    // The root lies in no folder, so it skips the file manager and is opened directly.
    if (item != item.root_path() && file_manager != nullptr &&
        file_manager->show_item(item.string()))
        return ok();
    const std::filesystem::path folder = item == item.root_path() ? item : item.parent_path();
    // Reached when the file manager is absent or declines; the folder opens without the item
    // selected.
    return launcher.spawn({"xdg-open", folder.string()});
}

OpenerService::OpenerService(std::shared_ptr<Launcher> launcher, BrowserProbe& browsers,
                             std::shared_ptr<FileManager> file_manager)
    : launcher_(std::move(launcher)), browsers_(browsers), file_manager_(std::move(file_manager)) {}

std::span<const OpenerService::Command> OpenerService::commands() {
    static constexpr Command kOpenerCommands[] = {
        {"open_url", &OpenerService::open_url},
        {"reveal_item_in_dir", &OpenerService::reveal_item_in_dir},
    };
    return kOpenerCommands;
}

void OpenerService::run(const Command& command, InvokeCall& call, const Scopes& scopes) {
    // Commands return a plain Result, and this one place turns it into the answer to the page.
    answer(call, done((this->*command.body)(call, scopes)));
}

Result<void> OpenerService::open_url(const InvokeCall& call, const Scopes& scopes) {
    const ArgReader args("open_url", call.payload);
    const std::string url = ZTRY(args.required_text("url"));
    const auto with = ZTRY(args.optional_text("with"));
    // The scopes and the built-in rules both have to agree; a wide scope does not let other
    // schemes through.
    if (!opener_url_allowed(scopes, url, with.has_value()) ||
        !is_openable_url(url, with.has_value()))
        return make_error(fmt::format("Not allowed to open url {}", url));
    if (!with) return launcher_->spawn({"xdg-open", url});
    // Only a program the browser lookup names may be started, so the page cannot run anything else.
    if (!with->starts_with('/') || !is_installed_browser(*with))
        return make_error(fmt::format("Not allowed to open url {} with {}", url, *with));
    return launcher_->spawn({*with, url});
}

bool OpenerService::is_installed_browser(const std::string& app) {
    for (const auto& row : KNOWN_BROWSERS())
        if (find_installed_browser(row, browsers_) == app) return true;
    return false;
}

Result<void> OpenerService::reveal_item_in_dir(const InvokeCall& call, const Scopes&) {
    const ArgReader args("reveal_item_in_dir", call.payload);
    return reveal_in_folder(ZTRY(args.required_text("path")), *launcher_, file_manager_.get());
}

// Takes over plain left clicks that would leave the page: a _blank target, or Ctrl or Shift held.
// Relative addresses are resolved against the base URI first, so "/x" on an https page counts as
// https. The click is cancelled only after the scheme is accepted, which leaves other links to the
// page. The flag on window keeps a second run from adding a second listener and opening links
// twice.
const char* const OPENER_LINK_SCRIPT = R"JS((function () {
  if (window.__zemloOpenerLinks) return;
  window.__zemloOpenerLinks = true;
  var SCHEMES = ['http:', 'https:', 'mailto:', 'tel:'];
  // On window, bubbling: every handler of the page has run and could have cancelled the click.
  window.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    var node = e.target;
    if (node && node.nodeType !== 1) node = node.parentElement;
    var link = node && node.closest ? node.closest('a') : null;
    if (!link || !link.hasAttribute('href')) return;
    var target = link.getAttribute('target');
    if (target !== '_blank' && !e.ctrlKey && !e.shiftKey) return;
    var url;
    try {
      url = new URL(link.getAttribute('href'), document.baseURI);
    } catch (_) {
      return;
    }
    if (SCHEMES.indexOf(url.protocol) < 0) return;
    e.preventDefault();
    var ipc = window.__zemloIpc;
    if (ipc) ipc.invoke('plugin:opener|open_url', { url: url.href }).catch(function () {});
  });
})();
)JS";

}  // namespace zemlo::shell
