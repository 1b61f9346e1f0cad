// One coach chat through the dispatcher against an in-process fake cloud function, beside a bare
// libcurl POST of the same body to the same fake. Each runs 1,000 calls; the label gives the
// median.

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
#include <vector>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fmt/format.h>

#include "cloud/ai_records.h"
#include "cloud/function_client.h"
#include "lib.h"
#include "shell/headless/harness.h"

namespace {

using namespace zemlo;

constexpr const char* kArgs = R"({"uid":"","messages":[{"role":"user","content":"你好"}]})";
constexpr const char* kBody =
    R"({"action":"chat","uid":"","messages":[{"role":"user","content":"你好"}]})";
constexpr const char* kReply = R"({"ok":true,"reply":"你好！今天想先做哪件事？","scene":"chat-1"})";
constexpr int kCalls = 1000;

// Answers every request on 127.0.0.1 with kReply and closes the connection, as a fresh client
// per call would have it anyway.
class TinyFunctionServer {
public:
    TinyFunctionServer() {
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

    std::string base_url() const { return fmt::format("http://127.0.0.1:{}", port_); }

private:
    void serve() {
        const std::string reply = fmt::format(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: {}\r\n"
            "Connection: close\r\n\r\n{}",
            std::string(kReply).size(), kReply);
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
            (void)::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void no_proxies() {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        ::unsetenv(name);
}

// Runs `call` kCalls times, reporting each call's time, and labels the run with the median.
template <class Call>
void timed_calls(benchmark::State& state, Call call) {
    std::vector<double> us;
    us.reserve(kCalls);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        call();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        us.push_back(took.count() * 1e6);
    }
    std::nth_element(us.begin(), us.begin() + us.size() / 2, us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.SetLabel(fmt::format("median {:.1f} us", us[us.size() / 2]));
}

void BM_CloudChatThroughDispatcher(benchmark::State& state) {
    no_proxies();
    TinyFunctionServer server;
    ::setenv("CLOUDBASE_FUNCTION_BASE_URL", server.base_url().c_str(), 1);
    ::unsetenv("CLOUDBASE_HTTP_ACCESS_TOKEN");
    auto app = shell::headless::HeadlessApp::create();
    shell::ShellHost host(program_spec({"zemlo"}));
    host.compose(app);
    const auto args = nlohmann::json::parse(kArgs);
    timed_calls(state, [&] {
        auto out = shell::headless::invoke_and_wait(app, host, "chat_with_ai", InvokePayload(args));
        if (!out.ok) state.SkipWithError(out.payload.c_str());
        benchmark::DoNotOptimize(out);
    });
}
BENCHMARK(BM_CloudChatThroughDispatcher)->Iterations(kCalls)->UseManualTime();

// The client alone on the calling thread, to tell its cost from the hop to a runtime worker.
void BM_CloudClientOnCallingThread(benchmark::State& state) {
    no_proxies();
    TinyFunctionServer server;
    ::setenv("CLOUDBASE_FUNCTION_BASE_URL", server.base_url().c_str(), 1);
    ::unsetenv("CLOUDBASE_HTTP_ACCESS_TOKEN");
    const auto body = nlohmann::ordered_json::parse(kBody);
    timed_calls(state, [&] {
        auto reply = cloud::call_cloud_function<cloud::ChatWithAiResult>("chatWithAI", body);
        if (!reply.ok()) state.SkipWithError(reply.error().c_str());
        benchmark::DoNotOptimize(reply);
    });
}
BENCHMARK(BM_CloudClientOnCallingThread)->Iterations(kCalls)->UseManualTime();

size_t keep_body(char* data, size_t size, size_t count, void* user);

void bare_curl_post(const std::string& url, benchmark::State& state);

// Both calls interleaved in one loop, so the noise of a shared machine falls on both alike; the
// counters give each median and their ratio.
void BM_CloudChatVsBareCurlInterleaved(benchmark::State& state) {
    no_proxies();
    TinyFunctionServer server;
    ::setenv("CLOUDBASE_FUNCTION_BASE_URL", server.base_url().c_str(), 1);
    ::unsetenv("CLOUDBASE_HTTP_ACCESS_TOKEN");
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::string url = server.base_url() + "/chatWithAI";
    auto app = shell::headless::HeadlessApp::create();
    shell::ShellHost host(program_spec({"zemlo"}));
    host.compose(app);
    const auto args = nlohmann::json::parse(kArgs);
    std::vector<double> through, bare;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto out = shell::headless::invoke_and_wait(app, host, "chat_with_ai", InvokePayload(args));
        if (!out.ok) state.SkipWithError(out.payload.c_str());
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        through.push_back(took.count() * 1e6);
        start = std::chrono::steady_clock::now();
        bare_curl_post(url, state);
        took = std::chrono::steady_clock::now() - start;
        bare.push_back(took.count() * 1e6);
        state.SetIterationTime(took.count());
    }
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    state.counters["dispatcher_median_us"] = median(through);
    state.counters["bare_median_us"] = median(bare);
    state.counters["ratio"] = median(through) / median(bare);
}
BENCHMARK(BM_CloudChatVsBareCurlInterleaved)->Iterations(kCalls)->UseManualTime();

size_t keep_body(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void bare_curl_post(const std::string& url, benchmark::State& state) {
    CURL* h = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    std::string body;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, kBody);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, keep_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    if (curl_easy_perform(h) != CURLE_OK) state.SkipWithError("curl failed");
    benchmark::DoNotOptimize(body);
    curl_slist_free_all(headers);
    curl_easy_cleanup(h);
}

void BM_Baseline_BareCurlPost(benchmark::State& state) {
    no_proxies();
    TinyFunctionServer server;
    const std::string url = server.base_url() + "/chatWithAI";
    curl_global_init(CURL_GLOBAL_DEFAULT);
    timed_calls(state, [&] { bare_curl_post(url, state); });
}
BENCHMARK(BM_Baseline_BareCurlPost)->Iterations(kCalls)->UseManualTime();

}  // namespace
