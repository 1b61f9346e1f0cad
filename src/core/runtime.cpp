#include "core/runtime.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "core/log.h"

namespace zemlo::runtime {
namespace {

class Pool {
public:
    void spawn(UniqueFunction<void()> task) {
        bool start_worker = false;
        {
            std::lock_guard lk(mu_);
            queue_.push_back(std::move(task));
            pending_.fetch_add(1, std::memory_order_release);
            if (idle_ < queue_.size()) {
                ++workers_;
                start_worker = true;
            }
        }
        if (start_worker) {
            std::thread([this] { work(); }).detach();
        } else {
            cv_.notify_one();
        }
    }

    Stats stats() {
        std::lock_guard lk(mu_);
        return {workers_, idle_};
    }

private:
    void work() {
        const std::size_t keep = std::max<std::size_t>(2, std::thread::hardware_concurrency());
        std::unique_lock lk(mu_);
        for (;;) {
            while (queue_.empty()) {
                ++idle_;
                // Commands often come in bursts: a short spin picks the next one up without the
                // cost of a sleep and a wake-up.
                lk.unlock();
                const auto spin_end =
                    std::chrono::steady_clock::now() + std::chrono::microseconds(50);
                while (pending_.load(std::memory_order_acquire) == 0 &&
                       std::chrono::steady_clock::now() < spin_end)
                    std::this_thread::yield();
                lk.lock();
                const bool woke = !queue_.empty() || cv_.wait_for(lk, std::chrono::seconds(30),
                                                                  [&] { return !queue_.empty(); });
                --idle_;
                if (!woke && queue_.empty() && workers_ > keep) {
                    --workers_;
                    return;
                }
            }
            auto task = std::move(queue_.front());
            queue_.pop_front();
            pending_.fetch_sub(1, std::memory_order_relaxed);
            lk.unlock();
            task();
            task = {};
            lk.lock();
        }
    }

    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<UniqueFunction<void()>> queue_;
    std::atomic<std::size_t> pending_{0};
    std::size_t workers_ = 0;
    std::size_t idle_ = 0;
};

Pool& pool() {
    // Never destroyed: detached workers may still run while the process exits.
    static Pool* p = new Pool();
    return *p;
}

}  // namespace

void spawn(UniqueFunction<void()> task) {
    pool().spawn(std::move(task));
}

void spawn_thread(UniqueFunction<void()> task) {
    std::thread([t = std::move(task)]() mutable { t(); }).detach();
}

Stats stats() {
    return pool().stats();
}

}  // namespace zemlo::runtime
