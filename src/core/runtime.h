#pragma once

#include <cstddef>

#include "core/unique_function.h"

namespace zemlo::runtime {

// Runs `task` on a worker of the process-wide asynchronous runtime, created on first use.
// Commands block on network requests without time-outs, so a task never waits for a busy worker:
// when none is idle a new one starts; idle workers beyond the core count retire after a while.
void spawn(UniqueFunction<void()> task);

// Starts a detached thread of its own (watchdogs, retry loops).
void spawn_thread(UniqueFunction<void()> task);

struct Stats {
    std::size_t workers = 0;
    std::size_t idle = 0;
};
Stats stats();

}  // namespace zemlo::runtime
