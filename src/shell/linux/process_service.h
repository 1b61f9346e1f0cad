#pragma once

// The process service ("plugin:process|…"): the page ends or restarts the program.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "shell/service.h"

namespace zemlo::shell {

// Replaces the running program with a fresh copy; returns only when that failed.
using RestartFn = std::function<Result<void>()>;

// Commands, arguments and answers:
//   exit     {code?: i32 (0 when absent)}   null; the event loop then ends with that code
//   restart  {}                             no answer on success (the process is replaced);
//                                           the failure's text otherwise
class ProcessService final : public TableService<ProcessService> {
public:
    // `app` serves calls that carry no application handle; without `restart` it is refused.
    ProcessService(std::weak_ptr<App> app, RestartFn restart);

    std::string_view name() const override { return "process"; }

private:
    friend TableService;
    // Each answers the call itself: exit answers before it ends the loop, a restart that
    // happened never answers.
    struct Command {
        std::string_view name;
        void (ProcessService::*body)(const InvokeCall& call);
    };
    static std::span<const Command> commands();
    void run(const Command& command, InvokeCall& call, const Scopes& scopes);

    void exit(const InvokeCall& call);
    void restart(const InvokeCall& call);

    std::weak_ptr<App> app_;
    RestartFn restart_;
};

// execv(path, argv): returns only on failure, with errno set.
using ExecFn = std::function<int(const std::string& path, const std::vector<std::string>& argv)>;

// The restart of the desktop program: `executable` with the original `argv`. The single-instance
// guard is kept: its files close on exec, so the new image takes it over, and a failed exec leaves
// this copy still guarded.
RestartFn make_exec_restart(std::string executable, std::vector<std::string> argv,
                            ExecFn exec = {});

// The path of the running program, read once at start: after an update has replaced the file,
// /proc/self/exe names the old, deleted one. "/proc/self/exe" when the link cannot be read.
std::string running_executable();

}  // namespace zemlo::shell
