/*
 * Keeps one process-wide environment, built on first use. The setter assigns into the object the
 * getter refers to, without a lock, so replace it before other threads read it.
 */
#include "commands/window_env.h"

#include <mutex>

#include "core/log.h"
#include "core/runtime.h"

namespace zemlo::commands {
namespace {

WindowEnv& current() {
    static WindowEnv env{&system_clock(), &system_sleeper(), [](UniqueFunction<void()> task) {
                             if (auto r = runtime::spawn_thread(std::move(task)); !r)
                                 logf("[window] {}", r.error());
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
