// The dispatcher on the headless shell, as the page reaches it: a command name (the input's first
// line) with any arguments (the rest). Every call is answered; nothing reaches the system: the
// cloud points at a closed loopback port, credentials live in memory, nothing is launched, and
// the commands that end or replace the process are left out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "auth/credential_store.h"
#include "auth/memory_store.h"
#include "core/json.h"
#include "fuzz/fuzz_check.h"
#include "lib.h"
#include "shell/browsers.h"
#include "shell/headless/harness.h"
#include "shell/linux/host.h"
#include "support/no_browsers.h"

namespace {

using namespace zemlo;

class NoLaunch final : public shell::Launcher {
public:
    Result<void> spawn(const std::vector<std::string>&) override { return ok(); }
};

class NoFileManager final : public shell::FileManager {
public:
    bool show_item(const std::string&) override { return false; }
};

struct World {
    std::shared_ptr<shell::headless::HeadlessApp> app;
    test::NoBrowsers browsers;
    std::unique_ptr<shell::ShellHost> host;

    World() {
        static char folder[] = "/tmp/zemlo-fuzz-XXXXXX";
        const char* home = ::mkdtemp(folder);
        // Whatever the commands wrote there goes with the run.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
        ::setenv("HOME", home, 1);
        ::setenv("XDG_CONFIG_HOME", home, 1);
        ::setenv("XDG_DATA_HOME", home, 1);
        ::setenv("XDG_CACHE_HOME", home, 1);
        for (const char* name : {"CLOUDBASE_FUNCTION_BASE_URL", "CLOUDBASE_AUTH_BASE_URL",
                                 "CLOUDBASE_DATABASE_BASE_URL", "ZEMLO_UPDATER_ENDPOINTS"})
            ::setenv(name, "http://127.0.0.1:1", 1);
        ::unsetenv("http_proxy");
        ::unsetenv("https_proxy");
        ::unsetenv("all_proxy");
        auth::set_credential_store(std::make_shared<auth::MemoryCredentialStore>());
        app = shell::headless::HeadlessApp::create();
        shell::HostDeps deps;
        deps.launcher = std::make_shared<NoLaunch>();
        deps.file_manager = std::make_shared<NoFileManager>();
        deps.browsers = &browsers;
        deps.config_folder = "";
        deps.restart = shell::RestartFn();
        host = std::make_unique<shell::ShellHost>(program_spec({"zemlo"}));
        host->compose(app, {}, deps);
    }
};

bool left_out(std::string_view command) {
    return command.starts_with("plugin:process|") || command.starts_with("plugin:updater|");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto line_end = input.find('\n');
    const std::string command(input.substr(0, line_end));
    if (left_out(command)) return 0;
    const std::string_view args_text =
        line_end == std::string_view::npos ? std::string_view("{}") : input.substr(line_end + 1);
    auto args = json::parse_strict(args_text);
    if (!args.ok()) return 0;
    const auto answer = shell::headless::invoke_and_wait(world.app, *world.host, command,
                                                         InvokePayload(args.take()));
    // A rejection is a plain text, a value is JSON text.
    if (answer.ok) FUZZ_CHECK(json::parse_strict(answer.payload).ok());
    return 0;
}
