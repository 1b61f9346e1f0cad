// A getNews reply of 80 articles (the default page) read and written through the record tables,
// as get_news hands it on, beside a plain parse and dump of the same text.

#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "cloud/news_records.h"
#include "core/json.h"
#include "core/record_schema.h"

namespace {

using namespace zemlo;

std::string news_reply() {
    std::string items;
    for (int i = 0; i < 80; ++i) {
        if (i > 0) items += ",";
        const std::string n = std::to_string(i);
        items += R"({"id":"n)" + n + R"(","title":"今日要闻","titleEn":"News","summary":"摘要",)" +
                 R"("url":"https://example.com/a/)" + n +
                 R"(","publishedAt":"2024-05-01T08:00:00+08:00","category":"ai",)"
                 R"("sourceName":"src","region":"cn","globalWeight":90,)"
                 R"("occupations":["engineer","pm"],"aiExplanation":{"what":"W","why":"Y",)"
                 R"("openQuestions":["q"],"facts":"f"},"tts_url":"https://a.example/x.mp3",)"
                 R"("edition_date":"2024-05-01","is_headline":false,"relevance_score":0.5,)"
                 R"("matched_goal_ids":["g1"],"extra":{"k":1}})";
    }
    return R"({"ok":true,"items":[)" + items + R"(],"related_mode":"occupations"})";
}

void BM_NewsReplyThroughRecords(benchmark::State& state) {
    const std::string text = news_reply();
    for (auto _ : state) {
        // As the command has it: the parsed reply is gone before the answer is written.
        auto reply = [&] {
            const auto value = json::parse_strict(text);
            return record::read<cloud::GetNewsResult>(value.value());
        }();
        if (!reply.ok()) state.SkipWithError(reply.error().c_str());
        benchmark::DoNotOptimize(json::compact(record::write(reply.value())));
    }
}
BENCHMARK(BM_NewsReplyThroughRecords);

void BM_Baseline_NewsReplyParseAndDump(benchmark::State& state) {
    const std::string text = news_reply();
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text).dump());
}
BENCHMARK(BM_Baseline_NewsReplyParseAndDump);

}  // namespace
