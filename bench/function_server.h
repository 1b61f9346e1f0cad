#pragma once

// What the cloud benches share: a loopback function server with one fixed reply, a bare libcurl
// POST as the baseline, and the median of timed calls.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fmt/format.h>

#include "tiny_server.h"

namespace zemlo::bench {

// Answers every request on 127.0.0.1 with one fixed `reply`.
class TinyFunctionServer : public TinyServer {
public:
    explicit TinyFunctionServer(std::string_view reply)
        : TinyServer([body = std::string(reply)](const std::string&) { return body; }) {}
};

// Points the function client at `server` with no proxy and no gateway token.
inline void use_function_server(const TinyFunctionServer& server) {
    no_proxies();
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
