// One coach chat through the dispatcher against an in-process fake cloud function, beside a bare
// libcurl POST of the same body to the same fake. Each runs 1,000 calls; the label gives the
// median.

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fmt/format.h>

#include "cloud/ai_records.h"
#include "cloud/function_client.h"
#include "function_server.h"
#include "lib.h"
#include "shell/headless/harness.h"

namespace {

using namespace zemlo;
using bench::TinyFunctionServer;

// Times a chat call at three depths: through the dispatcher, through the cloud client alone, and
// as a bare POST. Each benchmark starts its own server with the same fixed reply, and the ones
// that use the client point it there through the environment before any call is made. timed_calls
// measures one kind of call by itself, while the interleaved benchmark hands both kinds to the
// shared helper. These arguments are what the page would pass.
constexpr const char* kArgs = R"({"uid":"","messages":[{"role":"user","content":"你好"}]})";
// The same fields as kArgs with the action in front, as the client and bare curl send them; keep
// the two in step, or the paths no longer carry the same request.
constexpr const char* kBody =
    R"({"action":"chat","uid":"","messages":[{"role":"user","content":"你好"}]})";
constexpr const char* kReply = R"({"ok":true,"reply":"你好！今天想先做哪件事？","scene":"chat-1"})";
constexpr int kCalls = 1000;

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
        // Stored in microseconds, after the clock has been read, so the bookkeeping stays out of
        // the sample: 0.00025 s is kept as 250.
        us.push_back(took.count() * 1e6);
    }
    // Only the middle element is put in its place, which is cheaper than a sort. With 1,000
    // samples that is index 500, the upper of the two middle ones.
    std::nth_element(us.begin(), us.begin() + us.size() / 2, us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.SetLabel(fmt::format("median {:.1f} us", us[us.size() / 2]));
}

void BM_CloudChatThroughDispatcher(benchmark::State& state) {
    // Declared before the app and the host, so it is destroyed after them and can answer for as
    // long as they live.
    TinyFunctionServer server(kReply);
    bench::use_function_server(server);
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
    TinyFunctionServer server(kReply);
    bench::use_function_server(server);
    // The ordered type keeps the keys as written, with action first.
    const auto body = nlohmann::ordered_json::parse(kBody);
    timed_calls(state, [&] {
        auto reply = cloud::call_cloud_function<cloud::ChatWithAiResult>("chatWithAI", body);
        if (!reply.ok()) state.SkipWithError(reply.error().c_str());
        benchmark::DoNotOptimize(reply);
    });
}
BENCHMARK(BM_CloudClientOnCallingThread)->Iterations(kCalls)->UseManualTime();

void bare_curl_post(const std::string& url, benchmark::State& state) {
    auto reply = bench::bare_curl_post(url, kBody);
    if (!reply.first) state.SkipWithError("curl failed");
    benchmark::DoNotOptimize(reply);
}

void BM_CloudChatVsBareCurlInterleaved(benchmark::State& state) {
    TinyFunctionServer server(kReply);
    bench::use_function_server(server);
    // Done up front, since curl_easy_init would otherwise do it within the first timed POST.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::string url = server.base_url() + "/chatWithAI";
    auto app = shell::headless::HeadlessApp::create();
    shell::ShellHost host(program_spec({"zemlo"}));
    host.compose(app);
    const auto args = nlohmann::json::parse(kArgs);
    // The 1.2 is only reported as a counter beside the measured ratio and fails nothing: medians
    // of 120 and 100 us would just meet it. The time of an iteration is that of the bare call
    // alone, so the dispatcher's figure is found in the counters.
    bench::interleaved_medians(
        state, "chat_with_ai through the dispatcher vs bare libcurl POST, interleaved (1,000 each)",
        1.2,
        [&] {
            auto out =
                shell::headless::invoke_and_wait(app, host, "chat_with_ai", InvokePayload(args));
            if (!out.ok) state.SkipWithError(out.payload.c_str());
        },
        [&] { bare_curl_post(url, state); });
}
BENCHMARK(BM_CloudChatVsBareCurlInterleaved)->Iterations(kCalls)->UseManualTime();

void BM_Baseline_BareCurlPost(benchmark::State& state) {
    TinyFunctionServer server(kReply);
    // The URL is passed straight to curl, so the client's environment variables play no part here.
    const std::string url = server.base_url() + "/chatWithAI";
    curl_global_init(CURL_GLOBAL_DEFAULT);
    timed_calls(state, [&] { bare_curl_post(url, state); });
}
BENCHMARK(BM_Baseline_BareCurlPost)->Iterations(kCalls)->UseManualTime();

}  // namespace
