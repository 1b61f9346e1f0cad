/*
 * Serves a fixed set of articles as news lists, single articles, translations and newspaper
 * editions. The seeds become JSON once, on first use, and handlers copy from that constant
 * catalogue, so no lock is needed. A request runs inside guarded, which turns exceptions into a
 * 400, and its body is read by read_request. On the routes whose replies carry audio links,
 * with_audio_links then rewrites the finished text for the host that was asked. The catalogue
 * lookup, the reply helpers and guarded are also open to the other function files.
 */
#include "functions_news.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include <fmt/format.h>

namespace zemlo::fake_cloud {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Filled by position, so the order of members must match the entries below. Texts without a suffix
// are Chinese, those ending in _en their English counterparts.
struct Seed {
    const char* id;
    const char* title;
    const char* title_en;
    const char* summary;
    const char* summary_en;
    const char* source;
    const char* category;
    const char* region;
    const char* bucket;
    const char* content;
    const char* content_en;
    std::vector<std::string> occupations;
};

// The order of the entries matters: make_item derives weight, relevance and the headline from the
// position. A local static is built on first use, so it is ready whichever code asks first.
const std::vector<Seed>& seeds() {
    static const std::vector<Seed> all = {
        {"n-001",
         "国产大模型推理成本一年下降九成",
         "Inference costs of Chinese models fell 90% in a year",
         "多家厂商公布新一代推理框架，单次调用成本显著降低。",
         "Several vendors released new inference stacks that cut the cost per call.",
         "量子位",
         "ai",
         "cn",
         "china",
         "多家厂商本周公布了新一代推理框架。通过量化与批处理调度，单次调用成本比去年同期下降约九成"
         "，"
         "中小团队也能负担得起长文本应用。",
         "Several vendors released new inference frameworks this week. Quantisation and batching "
         "cut "
         "the cost per call by about 90% against last year.",
         {"engineer", "product"}},
        {"n-002",
         "初创公司融资回暖，硬科技占比过半",
         "Start-up funding recovers, deep tech takes half",
         "一季度早期融资额环比上升，硬科技项目占比超过一半。",
         "Early-stage funding rose this quarter, with deep tech taking more than half.",
         "TechCrunch Startups",
         "venture",
         "world",
         "world",
         "一季度早期融资额环比上升两成，其中芯片、机器人与新能源项目占比超过一半。",
         "Early-stage funding rose by a fifth this quarter; chips, robots and energy took more "
         "than "
         "half.",
         {"investor", "founder"}},
        {"n-003",
         "数学家证明一个百年猜想的特殊情形",
         "Mathematicians prove a case of a century-old conjecture",
         "新方法把组合问题转化为几何问题。",
         "A new method turns a combinatorial problem into geometry.",
         "Quanta Magazine",
         "science",
         "world",
         "world",
         "研究者用几何方法重新表述了这个组合问题，并证明了其中最难的一种特殊情形。",
         "Researchers recast the combinatorial problem in geometric terms and proved its hardest "
         "special case.",
         {"researcher", "student"}},
        {"n-004",
         "央行下调存款准备金率",
         "Central bank cuts the reserve requirement ratio",
         "释放长期资金约一万亿元。",
         "About one trillion yuan of long-term liquidity is released.",
         "第一财经",
         "macro",
         "cn",
         "china",
         "央行宣布下调金融机构存款准备金率零点五个百分点，预计释放长期资金约一万亿元。",
         "The central bank cut the reserve requirement ratio by half a point, releasing about one "
         "trillion yuan.",
         {"investor", "finance"}},
        {"n-005",
         "为什么我们需要慢思考",
         "Why we need slow thinking",
         "在信息过载的时代，留出思考的空白。",
         "Leave room to think in an age of overload.",
         "Aeon",
         "philosophy",
         "world",
         "world",
         "作者认为，真正的判断力来自有意识地放慢节奏：先停下来，再决定要看什么。",
         "The author argues that judgement comes from slowing down on purpose.",
         {"student", "writer"}},
        {"n-006",
         "一款开源笔记工具登上热门榜",
         "An open-source notes tool tops the charts",
         "本地优先、支持双向链接。",
         "Local-first, with two-way links.",
         "少数派",
         "indie",
         "cn",
         "china",
         "这款工具把笔记保存在本地文件中，支持双向链接和离线同步，一周内获得上万次收藏。",
         "The tool keeps notes in local files, supports two-way links and offline sync.",
         {"engineer", "writer"}},
    };
    return all;
}

// Stands for the fake's own audio route in the catalogue; each reply names the host it was asked
// on, so a read-aloud link reaches this fake.
constexpr std::string_view kAudioOrigin = "https://audio-origin.zemlo.invalid";

// Works on the serialised reply, so it reaches links at any depth without knowing the reply's
// shape. It relies on dump() leaving "/" unescaped, since the origin must appear in the text
// exactly as written.
Handler with_audio_links(Handler handler) {
    return [handler = std::move(handler)](const test::HttpRequest& request) {
        test::HttpReply reply = handler(request);
        const std::string route = fmt::format("http://{}/audio", request.header("Host"));
        // Each search resumes behind the text just inserted, so inserted text is not scanned again
        // and the loop ends whatever the Host header holds.
        for (auto at = reply.body.find(kAudioOrigin); at != std::string::npos;
             at = reply.body.find(kAudioOrigin, at + route.size()))
            reply.body.replace(at, kAudioOrigin.size(), route);
        return reply;
    };
}

// Builds the full article from a seed. The day is passed in, so that all items of one catalogue
// carry the same date even if it is built around midnight.
ordered_json make_item(const Seed& s, std::size_t index, const std::string& today) {
    ordered_json item = ordered_json::object();
    item["id"] = s.id;
    item["title"] = s.title;
    item["titleZh"] = s.title;
    item["title_en"] = s.title_en;
    item["summary"] = s.summary;
    item["summaryZh"] = s.summary;
    item["summaryEn"] = s.summary_en;
    item["url"] = fmt::format("https://news.zemlo.example/articles/{}", s.id);
    item["publishedAt"] = today + "T07:30:00+08:00";
    item["category"] = s.category;
    item["sourceName"] = s.source;
    item["region"] = s.region;
    // Falls by ten per position: 100 for the first item, 50 for the sixth.
    item["globalWeight"] = static_cast<int>(100 - index * 10);
    item["content"] = s.content;
    item["contentZh"] = s.content;
    item["contentEn"] = s.content_en;
    // Compared as a string_view because region is a char pointer; a plain == would compare
    // addresses, not text.
    item["sourceLang"] = std::string_view(s.region) == "cn" ? "zh" : "en";
    item["imageUrl"] = nullptr;
    item["occupations"] = s.occupations;
    // Holds the placeholder origin; a route that sends this member needs with_audio_links around
    // it.
    item["ttsUrl"] = fmt::format("{}/{}.mp3", kAudioOrigin, s.id);
    item["ttsTextHash"] = fmt::format("hash-{}", s.id);
    item["editionDate"] = today;
    item["editions"] = {"morning", "evening"};
    item["isHeadline"] = index == 0;
    item["bucket"] = s.bucket;
    // Falls with the position like the weight, from 0.9 for the first item to about 0.4 for the
    // sixth.
    item["relevanceScore"] = 0.9 - static_cast<double>(index) * 0.1;
    return item;
}

// True as soon as one occupation is in both lists; an empty wanted list matches nothing.
bool shares_any(const ordered_json& item, const std::vector<std::string>& wanted) {
    for (const auto& o : item.at("occupations").get<std::vector<std::string>>()) {
        if (std::find(wanted.begin(), wanted.end(), o) != wanted.end()) return true;
    }
    return false;
}

// Takes its argument by value, so the members are erased from a copy and the shared catalogue
// keeps them for getNewsDetail.
ordered_json without_content(ordered_json item) {
    item.erase("content");
    item.erase("contentZh");
    item.erase("contentEn");
    return item;
}

test::HttpReply get_news(const test::HttpRequest& request) {
    json body;
    if (!read_request(request, body)) return refused(400, "BAD_INPUT", "请求体不是 JSON 对象");
    // Zero and negative limits become 1, and a missing one 80. A limit that is not a number throws
    // and is answered by guarded with 400.
    const auto limit = static_cast<std::size_t>(std::clamp(body.value("limit", 80), 1, 100));
    ordered_json items = ordered_json::array();
    ordered_json world = ordered_json::array();
    // The limit applies to items alone, and an article can be in both lists. With limit 2, items
    // holds n-001 and n-002 while world still holds n-002, n-003 and n-005.
    for (const auto& item : news_catalog()) {
        if (items.size() < limit) items.push_back(without_content(item));
        if (item["bucket"] == "world") world.push_back(without_content(item));
    }
    ordered_json reply{{"ok", true}, {"items", std::move(items)}, {"world", std::move(world)}};

    // A value that is not an array of texts throws here, which guarded reports as 400.
    const auto occupations = body.value("occupations", std::vector<std::string>{});
    // Three cases: skipped leaves "related" out, no occupations gives an empty list with a hint,
    // and otherwise the matching articles are listed. For "investor" these are n-002 and n-004.
    if (body.value("skipRelated", false)) {
        reply["relatedMode"] = "skipped";
    } else if (occupations.empty()) {
        reply["related"] = ordered_json::array();
        reply["related_mode"] = "none";
        reply["relatedEmptyHint"] = "完善职业信息后，这里会出现与你相关的新闻";
    } else {
        ordered_json related = ordered_json::array();
        for (const auto& item : news_catalog()) {
            if (shares_any(item, occupations)) related.push_back(without_content(item));
        }
        reply["related"] = std::move(related);
        reply["related_mode"] = "occupations";
    }
    reply["relatedPending"] = false;
    // Only the presence of uid counts, not its value.
    if (!body.contains("uid")) reply["profileDeferredHint"] = "登录后可按你的职业推荐新闻";
    return ok_reply(reply);
}

test::HttpReply get_news_detail(const test::HttpRequest& request) {
    json body;
    if (!read_request(request, body)) return refused(400, "BAD_INPUT", "请求体不是 JSON 对象");
    // The id is a temporary that lives to the end of this statement. That is enough, because the
    // returned pointer leads into the catalogue and not into the id. A missing id becomes "" and
    // finds nothing.
    const auto* item = find_news(body.value("id", ""));
    if (item == nullptr) return refused(200, "NOT_FOUND", "新闻不存在");
    return ok_reply({{"ok", true}, {"item", *item}});
}

test::HttpReply translate_article(const test::HttpRequest& request) {
    json body;
    if (!read_request(request, body)) return refused(400, "BAD_INPUT", "请求体不是 JSON 对象");
    const auto* item = find_news(body.value("id", ""));
    if (item == nullptr) return refused(200, "NOT_FOUND", "新闻不存在");
    // Nothing is translated: the reply joins the stored English title and text with a blank line
    // between them.
    return ok_reply({{"ok", true},
                     {"translated", fmt::format("{}\n\n{}", (*item)["title_en"].get<std::string>(),
                                                (*item)["contentEn"].get<std::string>())}});
}

// The stored edition in the shape the newspaper panel reads.
ordered_json edition_document(const std::string& date) {
    // Every date gets the same articles; only editionDate differs. Indie items go to a list of
    // their own and the others become articles.
    ordered_json articles = ordered_json::array();
    ordered_json indie = ordered_json::array();
    // Counts articles only, not catalogue positions, so the first article that is not indie
    // becomes the headline even if an indie item stood before it.
    std::size_t index = 0;
    for (const auto& item : news_catalog()) {
        const std::string id = item["id"];
        if (item["category"] == "indie") {
            indie.push_back({{"id", "indie-" + id},
                             {"title", item["title"]},
                             {"description", item["summary"]},
                             {"source", item["sourceName"]},
                             {"url", item["url"]},
                             {"newsItemId", id}});
            continue;
        }
        const std::string category = item["category"];
        // Section names equal the categories except "ai", which is shown as "tech". The counter
        // rises once per article, so exactly the first one gets "headline".
        articles.push_back({{"id", "stored-" + id},
                            {"newsItemId", id},
                            {"section", category == "ai" ? "tech" : category},
                            {"tier", index++ == 0 ? "headline" : "feature"},
                            {"title", item["title"]},
                            {"summary", item["summary"]},
                            {"source", item["sourceName"]},
                            {"url", item["url"]},
                            {"explanation", nullptr},
                            {"ttsUrl", item["ttsUrl"]},
                            {"ttsTextHash", item["ttsTextHash"]}});
    }
    return {{"editionDate", date},
            {"status", "published"},
            {"philosophyPlaceholder", nullptr},
            {"composerVersion", "fake-cloud-v1"},
            {"articles", std::move(articles)},
            {"indieProjects", std::move(indie)}};
}

test::HttpReply get_newspaper_edition(const test::HttpRequest& request) {
    json body;
    if (!read_request(request, body)) return refused(400, "BAD_INPUT", "请求体不是 JSON 对象");
    const std::string today = shanghai_today();
    // Dates are compared as texts. This gives calendar order because the fields have fixed width
    // and run from year to day; a missing date means today, which does have an edition.
    const std::string date = body.value("editionDate", today);
    // Days ahead of today have no edition yet.
    const bool future = date > today;
    return ok_reply({{"ok", true},
                     {"requested_date", date},
                     {"edition", future ? ordered_json(nullptr) : edition_document(date)},
                     {"delayed", false}});
}

}  // namespace

std::string shanghai_today() {
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    // Moving the time by eight hours and reading it as UTC gives the Shanghai day without time
    // zone data. At 17:00 UTC it is already 01:00 of the next day there.
    const std::time_t shifted = now + std::time_t{8} * 3600;
    std::tm tm{};
    gmtime_r(&shifted, &tm);
    return fmt::format("{:04}-{:02}-{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// The language lets one thread build the static while others wait, and nobody changes it
// afterwards, so references into it stay valid until the program ends.
const ordered_json& news_catalog() {
    // Built once; the day is the one of the first use, which is enough for a test run.
    static const ordered_json catalog = [] {
        ordered_json all = ordered_json::array();
        const std::string today = shanghai_today();
        for (std::size_t i = 0; i < seeds().size(); ++i)
            all.push_back(make_item(seeds()[i], i, today));
        return all;
    }();
    return catalog;
}

const ordered_json* find_news(std::string_view id) {
    for (const auto& item : news_catalog()) {
        // get_ref compares against the stored text without copying it; it requires "id" to be a
        // text, which make_item ensures.
        if (item.at("id").get_ref<const std::string&>() == id) return &item;
    }
    return nullptr;
}

// Sends the body as given with status 200. It does not add "ok" itself, so callers must include
// it.
test::HttpReply ok_reply(const ordered_json& body) {
    return test::HttpReply::json(200, body.dump());
}

// The status is the HTTP one, while code is what a client can branch on and error is the readable
// text. Most refusals for content pass 200 here.
test::HttpReply refused(int status, std::string_view code, std::string_view error) {
    return test::HttpReply::json(
        status, ordered_json{{"ok", false}, {"code", code}, {"error", error}}.dump());
}

bool read_request(const test::HttpRequest& request, json& out) {
    // With exceptions switched off, broken JSON gives a discarded value, which is not an object.
    // Malformed text and valid JSON of another type, such as an array, are therefore both reported
    // as false. The previous content of out is lost either way.
    out = json::parse(request.body, nullptr, false);
    return out.is_object();
}

Handler guarded(Handler handler) {
    return [handler = std::move(handler)](const test::HttpRequest& request) {
        try {
            // A type error from the JSON library, such as "limit": "ten", surfaces here. Lock
            // guards in the handler are released as the exception passes, so later requests are
            // not blocked; changes already made are not undone.
            return handler(request);
        } catch (const std::exception& e) {
            return refused(400, "BAD_INPUT", e.what());
        }
    };
}

void add_news_functions(FakeCloud& cloud) {
    // The link rewriting is outermost because it needs the finished reply text. translateArticle
    // goes without it, since its reply consists of title and text and has no audio link.
    cloud.add_handler("/getNews", with_audio_links(guarded(get_news)));
    cloud.add_handler("/getNewsDetail", with_audio_links(guarded(get_news_detail)));
    cloud.add_handler("/getNewspaperEdition", with_audio_links(guarded(get_newspaper_edition)));
    cloud.add_handler("/translateArticle", guarded(translate_article));
}

}  // namespace zemlo::fake_cloud
