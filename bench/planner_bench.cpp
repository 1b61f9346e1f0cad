// The planner's two biggest lists through the dispatcher (get_memos of 200 memos, manage_goals list
// of 100 goals) against an in-process function server, interleaved with a bare libcurl POST of
// the same body plus one plain parse and dump of the same reply; 1,000 calls each.

#include <string>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "function_server.h"
#include "lib.h"
#include "shell/headless/harness.h"

namespace {

using namespace zemlo;

// Builds two large list replies and times the commands that fetch them against a hand-made
// request. Each benchmark renders its reply once and passes it to compare, which starts a server
// with that text, sets up the host and lets the shared helper alternate the two calls. The bare
// side also parses and dumps the reply, so both sides handle the JSON and not just the transfer.
// The labels spell out 1,000, so they have to follow a change of this number.
constexpr int kCalls = 1000;

std::string memos_reply(int count) {
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (int i = 0; i < count; ++i) {
        items.push_back({{"id", fmt::format("memo-{}", i)},
                         {"uid", "u-bench"},
                         {"content", fmt::format("第 {} 条：周五前交季度报告，顺便约体检", i)},
                         {"isTodo", i % 2 == 0},
                         {"isDone", i % 3 == 0},
                         {"intentType", i % 2 == 0 ? "todo" : "note"},
                         {"intentTags", {"工作", "健康"}},
                         {"aiProcessedAt", nullptr},
                         {"dueDate", i % 2 == 0 ? nlohmann::ordered_json("2025-03-01") : nullptr},
                         {"goalId", nullptr},
                         {"createdAt", "2025-01-02T03:04:05.000Z"},
                         {"updatedAt", "2025-01-02T03:04:05.000Z"}});
    }
    // hasMore is true, as for a page with more memos behind it, though the server gives the same
    // items whatever offset is asked for.
    return nlohmann::ordered_json{{"ok", true}, {"items", items}, {"hasMore", true}}.dump();
}

std::string goals_reply(int count) {
    // Adjacent raw strings join into one JSON array of two entries; it is parsed once and copied
    // into every goal.
    const nlohmann::ordered_json key_results = nlohmann::ordered_json::parse(
        R"([{"title":"周跑量","metric":"km","target":"30","current":"12"},)"
        R"({"title":"体重","metric":"kg","target":"65","current":"70"}])");
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (int i = 0; i < count; ++i) {
        items.push_back({{"id", fmt::format("goal-{}", i)},
                         {"uid", "u-bench"},
                         {"title", fmt::format("目标 {}：三个月跑完半程马拉松", i)},
                         {"keyResults", key_results},
                         {"periodType", "quarter"},
                         {"deadline", "2025-06-30"},
                         {"status", "active"},
                         {"sortOrder", i},
                         {"matchConcepts", {"跑步", "马拉松"}},
                         {"createdAt", "2025-01-02T03:04:05.000Z"},
                         {"updatedAt", "2025-01-02T03:04:05.000Z"}});
    }
    return nlohmann::ordered_json{{"ok", true}, {"items", items}}.dump();
}

// One command through the headless host's dispatcher vs the same request and reply with libcurl
// and a plain parse and dump.
void compare(benchmark::State& state, const std::string& reply, const char* function,
             const char* command, const char* args, const char* body, std::string label) {
    // The server keeps its own copy of the reply and, being declared first, outlives the host and
    // the app. The client must be pointed at it before the first call.
    bench::TinyFunctionServer server(reply);
    bench::use_function_server(server);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // The function name is the path of the bare request, while the command name is what the
    // dispatcher looks up: getMemos and get_memos for the same list.
    const std::string url = server.base_url() + "/" + function;
    auto app = shell::headless::HeadlessApp::create();
    shell::ShellHost host(program_spec({"zemlo"}));
    host.compose(app);
    // Parsed once outside the loop; the timed part only wraps it in a payload for each call.
    const auto parsed_args = nlohmann::json::parse(args);
    // The target of 1.5 is only shown next to the measured ratio: medians of 300 and 200 us would
    // just meet it.
    bench::interleaved_medians(
        state, std::move(label), 1.5,
        [&] {
            auto out =
                shell::headless::invoke_and_wait(app, host, command, InvokePayload(parsed_args));
            if (!out.ok) state.SkipWithError(out.payload.c_str());
            benchmark::DoNotOptimize(out);
        },
        [&] {
            auto [ok, text] = bench::bare_curl_post(url, body);
            if (!ok) state.SkipWithError("curl failed");
            // Plain json sorts the keys of an object, so the dump holds the same data as the reply
            // but not in the same order.
            auto dumped = nlohmann::json::parse(text).dump();
            benchmark::DoNotOptimize(dumped);
        });
}

void BM_GetMemos200VsBareCurlInterleaved(benchmark::State& state) {
    // The arguments and the body are the same text, one parsed for the dispatcher and one posted
    // as it stands, so a change to either belongs in both.
    compare(state, memos_reply(200), "getMemos", "get_memos",
            R"({"uid":"","offset":0,"kind":"todo"})", R"({"uid":"","offset":0,"kind":"todo"})",
            "get_memos of 200 memos through the dispatcher vs bare libcurl POST + parse and dump, "
            "interleaved (1,000 each)");
}
BENCHMARK(BM_GetMemos200VsBareCurlInterleaved)->Iterations(kCalls)->UseManualTime();

void BM_ManageGoals100VsBareCurlInterleaved(benchmark::State& state) {
    compare(
        state, goals_reply(100), "manageGoals", "manage_goals", R"({"action":"list","uid":""})",
        R"({"action":"list","uid":""})",
        "manage_goals list of 100 goals through the dispatcher vs bare libcurl POST + parse and "
        "dump, interleaved (1,000 each)");
}
// The fixed iteration count gives each median 1,000 samples, and manual time makes the library
// report what the helper measured instead of the whole loop.
BENCHMARK(BM_ManageGoals100VsBareCurlInterleaved)->Iterations(kCalls)->UseManualTime();

}  // namespace
