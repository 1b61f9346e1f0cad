/*
 * Serves the page's exit and restart commands, each of which answers its own call. Exit answers
 * first and then has the event loop end; restart runs a closure that replaces the process image,
 * so its call gets an answer just when that failed. make_exec_restart builds the closure from a
 * program path, which running_executable can supply, and a command line.
 */
#include "shell/linux/process_service.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "core/args.h"
#include "core/runtime.h"

namespace zemlo::shell {
namespace {

// The pointers borrow from argv, which must stay alive until execv, and the list must end in a
// null pointer.
int exec_for_real(const std::string& path, const std::vector<std::string>& argv) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return ::execv(path.c_str(), args.data());
}

}  // namespace

ProcessService::ProcessService(std::weak_ptr<App> app, RestartFn restart)
    : app_(std::move(app)), restart_(std::move(restart)) {}

std::span<const ProcessService::Command> ProcessService::commands() {
    static constexpr Command kProcessCommands[] = {
        {"exit", &ProcessService::exit},
        {"restart", &ProcessService::restart},
    };
    return kProcessCommands;
}

void ProcessService::run(const Command& command, InvokeCall& call, const Scopes&) {
    (this->*command.body)(call);
}

void ProcessService::exit(const InvokeCall& call) {
    const ArgReader args("exit", call.payload);
    auto code = args.optional_i32("code");
    if (!code.ok()) {
        call.resolver.reject(code.error());
        return;
    }
    const int exit_code = code.value().value_or(0);
    AppHandle app = call.app ? call.app : app_.lock();
    // The answer goes out before any step that ends the program; afterwards nobody would be left
    // to send it.
    call.resolver.resolve_json("null");
    if (!app) runtime::end_process(exit_code);
    if (!app->request_exit(exit_code).ok()) app->exit_now(exit_code);
}

void ProcessService::restart(const InvokeCall& call) {
    if (!restart_) {
        call.resolver.reject("restart is not available");
        return;
    }
    auto failed = restart_();
    // Getting here at all means the old process still runs, so even an ok result becomes a
    // rejection.
    call.resolver.reject(failed.ok() ? std::string("restart did not happen") : failed.error());
}

RestartFn make_exec_restart(std::string executable, std::vector<std::string> argv, ExecFn exec) {
    if (!exec) exec = &exec_for_real;
    return [executable = std::move(executable), argv = std::move(argv),
            exec = std::move(exec)]() -> Result<void> {
        if (argv.empty()) return make_error("restart failed: no command line to start again");
        exec(executable, argv);
        return make_error(fmt::format("restart failed: {}", std::strerror(errno)));
    };
}

std::string running_executable() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    // readlink adds no terminating zero, so the string below is built from the returned length.
    if (n <= 0) return "/proc/self/exe";
    return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace zemlo::shell
