/*
 * Runs queued tasks on a growing and shrinking set of detached threads. Pool::spawn puts a task in
 * queue_ under mu_, then either wakes a worker or starts a thread that runs Pool::work, the loop
 * in which workers take tasks, idle and leave. queue_, workers_ and idle_ change only with mu_
 * held, while the atomic pending_ mirrors the queue length so that an idle worker can watch it
 * without the lock. The free functions at the end pass work to one process-wide pool or to a
 * thread of its own.
 */
#include "core/runtime.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "core/log.h"

namespace zemlo::runtime {

namespace {

// Commands catch their own exceptions; this keeps any other background task's from ending the
// program.
void run_guarded(UniqueFunction<void()>& task) {
    try {
        task();
    } catch (const std::exception& e) {
        logf("[runtime] 后台任务异常结束: {}", e.what());
    } catch (...) {
        log_line("[runtime] 后台任务异常结束");
    }
}

}  // namespace

bool start_detached(UniqueFunction<void()> task) {
    try {
        // std::thread throws std::system_error when no thread can be created. The task has been
        // moved into the lambda by then, so on false it is gone and the caller cannot retry it.
        std::thread([t = std::move(task)]() mutable { run_guarded(t); }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// keep_ is the hardware thread count, but at least 2 and at most the cap: a cap of 32 on 8
// hardware threads keeps 8, and a cap of 1 keeps 1. It reads max_workers_, which must therefore
// stay declared before it.
Pool::Pool(std::size_t max_workers, ThreadStarter start_thread)
    : max_workers_(std::max<std::size_t>(1, max_workers)),
      keep_(std::min<std::size_t>(max_workers_,
                                  std::max<std::size_t>(2, std::thread::hardware_concurrency()))),
      start_thread_(std::move(start_thread)) {}

Pool::~Pool() {
    std::unique_lock lk(mu_);
    stopping_ = true;
    cv_.notify_all();
    gone_.wait(lk, [&] { return workers_ == 0; });
}

Result<void> Pool::spawn(UniqueFunction<void()> task) {
    std::uint64_t id = 0;
    {
        std::lock_guard lk(mu_);
        id = next_id_++;
        queue_.push_back({id, std::move(task)});
        pending_.fetch_add(1, std::memory_order_release);
        // The new task is already counted in queue_: with 1 idle worker and 2 queued tasks a
        // further thread is started, unless the cap is reached.
        if (idle_ >= queue_.size() || workers_ >= max_workers_) {
            cv_.notify_one();
            return {};
        }
        // Counted before the thread exists, so that concurrent calls cannot pass the cap together.
        // A failed start takes the count back below.
        ++workers_;
    }
    if (start_thread_([this] { work(); })) return {};

    std::lock_guard lk(mu_);
    --workers_;
    if (workers_ > 0) return {};  // a running worker takes it up once free
    // The lock was released during the start, so the queue may have shifted and the task is found
    // by id, not by position.
    const auto it =
        std::find_if(queue_.begin(), queue_.end(), [id](const Queued& q) { return q.id == id; });
    if (it != queue_.end()) {
        queue_.erase(it);
        pending_.fetch_sub(1, std::memory_order_relaxed);
    }
    return make_error("无法启动工作线程");
}

Stats Pool::stats() {
    std::lock_guard lk(mu_);
    return {workers_, idle_, queue_.size()};
}

void Pool::work() {
    std::unique_lock lk(mu_);
    for (;;) {
        // stopping_ is looked at only while the queue is empty, so tasks already queued are still
        // run before a worker leaves.
        while (queue_.empty()) {
            if (stopping_) break;
            ++idle_;
            // Commands often come in bursts: a short spin picks the next one up without the cost
            // of a sleep and a wake-up.
            lk.unlock();
            const auto spin_end = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
            while (pending_.load(std::memory_order_acquire) == 0 &&
                   std::chrono::steady_clock::now() < spin_end)
                std::this_thread::yield();
            lk.lock();
            const bool woke = cv_.wait_for(lk, std::chrono::seconds(30),
                                           [&] { return !queue_.empty() || stopping_; });
            --idle_;
            // No wake-up means 30 seconds passed with nothing to do. Workers up to keep_ go round
            // and wait again; one above it retires.
            if (!woke && workers_ > keep_) break;
        }
        if (queue_.empty()) {
            // Notified with mu_ held: the destructor cannot return from its wait, and so destroy
            // gone_, until this worker unlocks.
            --workers_;
            gone_.notify_all();
            return;
        }
        auto task = std::move(queue_.front().task);
        queue_.pop_front();
        pending_.fetch_sub(1, std::memory_order_relaxed);
        lk.unlock();
        run_guarded(task);
        // Destroys what the task captured while the lock is off; a captured destructor that called
        // spawn would otherwise deadlock on mu_.
        task = {};
        lk.lock();
    }
}

namespace {

Pool& pool() {
    // Never destroyed: workers may still run while the process exits.
    static Pool* p = new Pool(kMaxWorkers);
    return *p;
}

}  // namespace

Result<void> spawn(UniqueFunction<void()> task) {
    return pool().spawn(std::move(task));
}

Result<void> spawn_thread(UniqueFunction<void()> task) {
    if (start_detached(std::move(task))) return {};
    return make_error("无法启动工作线程");
}

Stats stats() {
    return pool().stats();
}

void end_process(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace zemlo::runtime
