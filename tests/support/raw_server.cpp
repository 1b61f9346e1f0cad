/*
 * Runs a loopback TCP server whose connections are handled by a caller's callback. start() binds
 * and listens, then launches one thread that polls for connections and gives each accepted socket
 * a thread of its own running the callback. Both kinds of thread watch the same stop flag, which
 * the destructor raises before it joins them and closes the sockets. A separate guard swaps the
 * process-wide stall limit of the HTTP code and puts the old value back.
 */
#include "support/raw_server.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "net/http.h"

namespace zemlo::test {

ScopedStallLimit::ScopedStallLimit(std::chrono::milliseconds limit)
    : saved_(net::default_stall_limit()) {
    net::set_default_stall_limit(limit);
}

ScopedStallLimit::~ScopedStallLimit() {
    net::set_default_stall_limit(saved_);
}

bool drain_for(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    // A time-out or a poll error counts as still open; false needs a recv that returns 0 or fails.
    if (::poll(&p, 1, ms) <= 0) return true;
    char buffer[4096];
    return ::recv(fd, buffer, sizeof(buffer), 0) > 0;
}

Result<std::unique_ptr<RawServer>> RawServer::start(Serve serve) {
    std::unique_ptr<RawServer> server(new RawServer());
    server->serve_ = std::move(serve);
    server->listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server->listen_fd_ < 0) return make_error(std::strerror(errno));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port stays 0, so the kernel picks a free one and getsockname reads it back for url().
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (::bind(server->listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::listen(server->listen_fd_, 16) != 0 ||
        ::getsockname(server->listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return make_error(std::strerror(errno));
    server->port_ = ntohs(addr.sin_port);
    server->acceptor_ = std::thread([s = server.get()] { s->accept_loop(); });
    return server;
}

Result<std::unique_ptr<RawServer>> RawServer::silent() {
    return start([](int fd, const std::atomic<bool>& stopping) {
        while (!stopping && drain_for(fd, 50)) {
        }
    });
}

void RawServer::accept_loop() {
    while (!stopping_) {
        pollfd p{listen_fd_, POLLIN, 0};
        // Waking every 50 ms lets the loop see the stop flag when nobody connects.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++accepted_;
        std::lock_guard lk(mu_);
        fds_.push_back(fd);
        connections_.emplace_back([this, fd] { serve_(fd, stopping_); });
    }
}

RawServer::~RawServer() {
    stopping_ = true;
    // The accepting thread goes first, so connections_ and fds_ can no longer grow while they are
    // walked without the lock.
    if (acceptor_.joinable()) acceptor_.join();
    for (auto& t : connections_) t.join();
    for (int fd : fds_) ::close(fd);
    if (listen_fd_ >= 0) ::close(listen_fd_);
}

std::string RawServer::url(const std::string& path) const {
    return fmt::format("http://127.0.0.1:{}{}", port_, path);
}

}  // namespace zemlo::test
