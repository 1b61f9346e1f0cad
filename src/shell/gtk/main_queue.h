#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "core/result.h"
#include "shell/shell.h"

namespace zemlo::shell::gtk {

// Tasks handed to the GLib main loop from any thread. The queue is ours rather than one idle
// source per task, so that tasks still queued when the loop ends are dropped (closing their reply
// channels) instead of lingering unrun.
class MainQueue : public std::enable_shared_from_this<MainQueue> {
public:
    // The calling thread is the loop thread.
    static std::shared_ptr<MainQueue> create();

    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    bool on_loop_thread() const { return std::this_thread::get_id() == loop_thread_; }

    // Queued for a later turn of the loop, even when called on the loop thread.
    Result<void> post(MainTask task);
    // In place on the loop thread, else queued.
    Result<void> run_or_post(MainTask task);
    // The loop has ended: queued tasks are dropped unrun and later ones refused.
    void close();

private:
    MainQueue() = default;
    static int drain(void* data);

    std::thread::id loop_thread_;
    std::mutex mu_;
    std::deque<MainTask> tasks_;
    bool scheduled_ = false;
    bool closed_ = false;
};

}  // namespace zemlo::shell::gtk
