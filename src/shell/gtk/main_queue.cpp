/*
 * Runs tasks from any thread on the GLib loop in batches: posting appends under the lock and adds
 * an idle source only if none is pending, and that source later takes the whole queue and runs it
 * in order. Closing empties the queue and makes later submissions fail.
 */
#include "shell/gtk/main_queue.h"

#include <glib.h>

namespace zemlo::shell::gtk {

std::shared_ptr<MainQueue> MainQueue::create() {
    std::shared_ptr<MainQueue> queue(new MainQueue());
    queue->loop_thread_ = std::this_thread::get_id();
    return queue;
}

Result<void> MainQueue::post(MainTask task) {
    bool schedule = false;
    {
        std::lock_guard lk(mu_);
        if (closed_) return make_error("event loop closed");
        tasks_.push_back(std::move(task));
        schedule = !scheduled_;
        scheduled_ = true;
    }
    if (schedule) {
        // This reference keeps the queue alive until GLib removes the source and calls the
        // deleter.
        auto* self = new std::shared_ptr<MainQueue>(shared_from_this());
        g_idle_add_full(G_PRIORITY_DEFAULT, &MainQueue::drain, self,
                        [](gpointer p) { delete static_cast<std::shared_ptr<MainQueue>*>(p); });
    }
    return ok();
}

Result<void> MainQueue::run_or_post(MainTask task) {
    if (!on_loop_thread()) return post(std::move(task));
    {
        std::lock_guard lk(mu_);
        if (closed_) return make_error("event loop closed");
    }
    task();
    return ok();
}

void MainQueue::close() {
    std::deque<MainTask> dropped;
    {
        std::lock_guard lk(mu_);
        closed_ = true;
        dropped.swap(tasks_);
    }
    // Destroyed here, outside the lock: a task's captures may post or wake waiting threads.
}

int MainQueue::drain(void* data) {
    auto& self = **static_cast<std::shared_ptr<MainQueue>*>(data);
    std::deque<MainTask> now;
    {
        std::lock_guard lk(self.mu_);
        now.swap(self.tasks_);
        // Cleared before the tasks run, so one that posts again gets a new source and a later
        // turn.
        self.scheduled_ = false;
    }
    for (auto& task : now) task();
    return G_SOURCE_REMOVE;
}

}  // namespace zemlo::shell::gtk
