/*
 * Runs a small HTTP server on one background thread. The constructor binds and listens before it
 * starts the thread, so a client may connect as soon as it has base_url(). serve() then takes one
 * connection at a time: it reads the request, calls the callback on that same thread and sends the
 * answer. The destructor ends the loop through stop_ and the socket's shutdown. A separate helper
 * clears proxy settings from the environment.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include <fmt/format.h>

namespace zemlo::bench {

// Answers every request on 127.0.0.1 with a 200 JSON reply whose body `reply` makes from the
// request's target, and closes the connection, as a fresh client per call would have it anyway.
class TinyServer {
public:
    using Reply = std::function<std::string(const std::string& target)>;

    explicit TinyServer(Reply reply) : reply_(std::move(reply)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // The port in addr is still 0 here, so the kernel picks a free one, and getsockname writes
        // it back into addr for base_url() to use.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 64) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            std::abort();
        }
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~TinyServer() {
        // Set before the shutdown, so that when accept fails because of it, serve() finds the flag
        // true and leaves its loop.
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    // The thread holds `this`, so the object must stay at one address.
    TinyServer(const TinyServer&) = delete;
    TinyServer& operator=(const TinyServer&) = delete;

    std::string base_url() const { return fmt::format("http://127.0.0.1:{}", port_); }

private:
    void serve() {
        while (!stop_) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string in;
            char buf[4096];
            std::size_t need = std::string::npos;
            while (need == std::string::npos || in.size() < need) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                in.append(buf, static_cast<std::size_t>(n));
                const auto head_end = in.find("\r\n\r\n");
                if (need == std::string::npos && head_end != std::string::npos) {
                    std::size_t length = 0;
                    const auto at = in.find("Content-Length: ");
                    if (at != std::string::npos && at < head_end)
                        length = std::stoul(in.substr(at + 16));
                    // With the blank line at offset 100 and a Content-Length of 20, need is 100 +
                    // 4 + 20 = 124 bytes. Without that header length stays 0 and the request ends
                    // with its head.
                    need = head_end + 4 + length;
                }
            }
            const auto first_space = in.find(' ');
            const auto second_space = in.find(' ', first_space + 1);
            // For "GET /a?b HTTP/1.1" the spaces are at 3 and 8, so this takes 4 characters from
            // offset 4: "/a?b".
            const std::string target =
                first_space == std::string::npos
                    ? std::string()
                    : in.substr(first_space + 1, second_space - first_space - 1);
            const std::string body = reply_(target);
            const std::string reply = fmt::format(
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: {}\r\n"
                "Connection: close\r\n\r\n{}",
                body.size(), body);
            std::size_t sent = 0;
            while (sent < reply.size()) {
                // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a peer's
                // early close into an error return instead of a SIGPIPE that would end the
                // process.
                const ssize_t n = ::send(c, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            ::close(c);
        }
    }

    Reply reply_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

inline void no_proxies() {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        ::unsetenv(name);
}

}  // namespace zemlo::bench
