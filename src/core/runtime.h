#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "core/result.h"
#include "core/unique_function.h"

namespace zemlo::runtime {

struct Stats {
    std::size_t workers = 0;
    std::size_t idle = 0;
    std::size_t queued = 0;
};

// Starts a detached thread running the task; false when the system refuses a thread.
using ThreadStarter = std::function<bool(UniqueFunction<void()>)>;
bool start_detached(UniqueFunction<void()> task);

// A pool of at most `max_workers` threads. A task runs on an idle worker, else on a new one while
// the cap allows; beyond the cap it waits in order for a worker to free up. Idle workers beyond
// `keep` retire after a while. Destroying a pool waits for its workers to leave; it must not be
// destroyed while tasks still run.
class Pool {
public:
    explicit Pool(std::size_t max_workers, ThreadStarter start_thread = start_detached);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Fails, and drops the task, only when no worker exists and none can be started.
    [[nodiscard]] Result<void> spawn(UniqueFunction<void()> task);
    Stats stats();

private:
    struct Queued {
        std::uint64_t id;
        UniqueFunction<void()> task;
    };
    void work();

    const std::size_t max_workers_;
    const std::size_t keep_;
    ThreadStarter start_thread_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::condition_variable gone_;
    std::deque<Queued> queue_;
    std::atomic<std::size_t> pending_{0};
    std::uint64_t next_id_ = 0;
    std::size_t workers_ = 0;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

// The most workers the process-wide runtime runs at once.
inline constexpr std::size_t kMaxWorkers = 32;

// Runs `task` on a worker of the process-wide runtime (a Pool of kMaxWorkers), created on first
// use. Every outside request ends once it stalls, so a queued task does not wait forever.
[[nodiscard]] Result<void> spawn(UniqueFunction<void()> task);

// Starts a detached thread of its own (watchdogs, retry loops).
[[nodiscard]] Result<void> spawn_thread(UniqueFunction<void()> task);

Stats stats();

// The one way the process ends: buffered output is flushed and static destructors are skipped,
// since workers may still be inside a request (and the TLS library's destructors under them could
// crash the exit).
[[noreturn]] void end_process(int code);

}  // namespace zemlo::runtime
