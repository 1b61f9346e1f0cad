#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/result.h"

namespace zemlo::test {

// A TCP listener on 127.0.0.1 that hands each accepted connection to `serve` on a thread of its
// own, for peers that misbehave below HTTP (accept and stay silent, trickle a reply). `serve`
// should return once `stopping` is set; the server closes every connection when it stops.
class RawServer {
public:
    using Serve = std::function<void(int fd, const std::atomic<bool>& stopping)>;

    static Result<std::unique_ptr<RawServer>> start(Serve serve);
    // Accepts, reads whatever comes, and never answers.
    static Result<std::unique_ptr<RawServer>> silent();
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    std::string url(const std::string& path = "/") const;
    int accepted() const { return accepted_.load(); }

private:
    RawServer() = default;
    void accept_loop();

    int listen_fd_ = -1;
    std::uint16_t port_ = 0;
    Serve serve_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::thread acceptor_;
    std::mutex mu_;
    std::vector<std::thread> connections_;
    std::vector<int> fds_;
};

// Lowers the stall limit of outside requests for one test.
class ScopedStallLimit {
public:
    explicit ScopedStallLimit(std::chrono::milliseconds limit);
    ~ScopedStallLimit();
    ScopedStallLimit(const ScopedStallLimit&) = delete;
    ScopedStallLimit& operator=(const ScopedStallLimit&) = delete;

private:
    std::chrono::milliseconds saved_;
};

// Waits up to `ms` for bytes on `fd` and discards them; false once the peer closed.
bool drain_for(int fd, int ms);

}  // namespace zemlo::test
