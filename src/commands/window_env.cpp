#include "commands/window_env.h"

#include <mutex>

#include "core/runtime.h"

namespace zemlo::commands {
namespace {

WindowEnv& current() {
    static WindowEnv env{&system_clock(), &system_sleeper(), [](UniqueFunction<void()> task) {
                             runtime::spawn_thread(std::move(task));
                         }};
    return env;
}

}  // namespace

const WindowEnv& window_env() {
    return current();
}

void set_window_env(WindowEnv env) {
    current() = std::move(env);
}

}  // namespace zemlo::commands
