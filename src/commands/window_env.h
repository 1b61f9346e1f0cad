#pragma once

#include <functional>

#include "core/clock.h"
#include "core/unique_function.h"

namespace zemlo::commands {

// What the window policy takes from its surroundings, so tests can run it without real time.
struct WindowEnv {
    Clock* clock = nullptr;
    Sleeper* sleeper = nullptr;
    // Starts a thread of its own (watchdog, delayed demotion, focus retries).
    std::function<void(UniqueFunction<void()>)> spawn_thread;
};

const WindowEnv& window_env();
// Replaces the environment (tests); the default uses the system clock, real sleeps and threads.
void set_window_env(WindowEnv env);

}  // namespace zemlo::commands
