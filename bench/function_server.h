#pragma once

// What the cloud benches share: a loopback function server with one fixed reply, a bare libcurl
// POST as the baseline, and the median of timed calls.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fmt/format.h>

namespace zemlo::bench {

// Answers every request on 127.0.0.1 with `reply` and closes the connection, as a fresh client
// per call would have it anyway.
class TinyFunctionServer {
public:
    explicit TinyFunctionServer(std::string_view reply)
        : reply_(fmt::format("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                             "Content-Length: {}\r\nConnection: close\r\n\r\n{}",
                             reply.size(), reply)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 64) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            std::abort();
        }
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~TinyFunctionServer() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    TinyFunctionServer(const TinyFunctionServer&) = delete;
    TinyFunctionServer& operator=(const TinyFunctionServer&) = delete;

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
                    need = head_end + 4 + length;
                }
            }
            std::size_t sent = 0;
            while (sent < reply_.size()) {
                const ssize_t n =
                    ::send(c, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            ::close(c);
        }
    }

    std::string reply_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Points the function client at `server` with no proxy and no gateway token.
inline void use_function_server(const TinyFunctionServer& server) {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        ::unsetenv(name);
    ::setenv("CLOUDBASE_FUNCTION_BASE_URL", server.base_url().c_str(), 1);
    ::unsetenv("CLOUDBASE_HTTP_ACCESS_TOKEN");
}

inline size_t keep_body(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// One POST of `body` with a fresh handle; the reply body, or nothing when the transfer failed.
inline std::pair<bool, std::string> bare_curl_post(const std::string& url, const char* body) {
    CURL* h = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    std::string reply;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, keep_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    const bool ok = curl_easy_perform(h) == CURLE_OK;
    curl_slist_free_all(headers);
    curl_easy_cleanup(h);
    return {ok, std::move(reply)};
}

inline double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Both calls interleaved in one loop, so the noise of a shared machine falls on both alike; the
// counters give each median, their ratio and the ratio aimed at, the label says what is compared.
template <class Through, class Bare>
void interleaved_medians(benchmark::State& state, std::string label, double target,
                         Through through_call, Bare bare_call) {
    std::vector<double> through, bare;
    const auto timed = [](auto& call, std::vector<double>& into) {
        const auto start = std::chrono::steady_clock::now();
        call();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        into.push_back(took.count() * 1e6);
        return took.count();
    };
    for (auto _ : state) {
        timed(through_call, through);
        state.SetIterationTime(timed(bare_call, bare));
    }
    state.counters["dispatcher_median_us"] = median(through);
    state.counters["bare_median_us"] = median(bare);
    state.counters["ratio"] = median(through) / median(bare);
    state.counters["target_ratio"] = target;
    state.SetLabel(std::move(label));
}

}  // namespace zemlo::bench
