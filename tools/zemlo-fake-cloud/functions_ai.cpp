/*
 * Answers the chat, recommendation and news explanation routes from canned text and fixed tables,
 * filled in from the request. The three handlers share one State behind a mutex, which remembers
 * just enough to count chat turns and to tell whether a request was seen before. Recommendations
 * and explanations are built anew on each call; their cache flags report a repeat and do not mean
 * that stored content was returned. A body that is not a JSON object is refused with 400, while a
 * readable but unusable one is refused with 200 and an error code.
 */
#include "functions_ai.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "functions_news.h"

namespace zemlo::fake_cloud {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Used in turn, one per chat turn, starting over after the last.
constexpr const char* kTips[] = {
    "先挑一件最重要的小事，十分钟内开始做。",
    "把它拆成三步，我们先完成第一步。",
    "做得不错，记得给自己留一点休息时间。",
};

struct Resource {
    const char* id;
    const char* kind;  // "tools" or "websites"
    const char* name;
    const char* category;
    const char* description;
    // Compared for exact equality with the request's occupations and topics, so a new row needs a
    // value that clients really send.
    const char* topic;
};

constexpr Resource kResources[] = {
    {"tool-json", "tools", "JSON 格式化", "开发", "整理和校验 JSON 文本", "engineer"},
    {"tool-pomodoro", "tools", "番茄钟", "效率", "二十五分钟专注，五分钟休息", "student"},
    {"tool-loan", "tools", "贷款计算器", "财务", "等额本息与等额本金对比", "finance"},
    {"site-docs", "websites", "开发者文档", "开发", "常用语言与框架的参考文档", "engineer"},
    {"site-papers", "websites", "论文速递", "学习", "每日精选论文摘要", "researcher"},
    {"site-market", "websites", "行情看板", "财经", "主要指数与汇率一览", "investor"},
};

// What the stand-ins remember between calls: chat turns per user, recommendation requests seen
// since the last invalidation, explanations already made.
struct State {
    // Guards the three containers below; hold it for each access, since the handlers share this
    // object.
    std::mutex mu;
    std::map<std::string, int> turns;
    std::set<std::string> recommended;
    std::set<std::string> explained;
};

// Lenient by design of its checks: a missing key or a value that is not an array gives an empty
// list, and elements that are not strings are skipped, so ["a", 3] gives just "a".
std::vector<std::string> texts(const json& body, const char* key) {
    std::vector<std::string> out;
    if (const auto it = body.find(key); it != body.end() && it->is_array()) {
        for (const auto& v : *it) {
            if (v.is_string()) out.push_back(v.get<std::string>());
        }
    }
    return out;
}

test::HttpReply chat(State& state, const test::HttpRequest& request) {
    json body;
    if (!read_request(request, body)) return refused(400, "BAD_INPUT", "请求体不是 JSON 对象");
    const std::string action = body.value("action", "chat");
    const std::string uid = body.value("uid", "");

    if (action == "openinginsight") {
        return ok_reply(
            {{"ok", true},
             {"insight", "今天适合做一件需要专注的事：先关掉通知，给自己一个完整的小时。"},
             {"question", "今天你最想推进的是哪件事？"},
             {"scene", "opening"}});
    }
    if (action == "endsession") {
        std::lock_guard lock(state.mu);
        // Forgets the count, so the user's next chat starts again at "chat-1". Erasing a user
        // without turns does nothing.
        state.turns.erase(uid);
        return ok_reply(
            {{"ok", true}, {"reply", "今天就聊到这里，辛苦了，记得早点休息。"}, {"scene", "end"}});
    }
    if (action != "chat")
        return refused(200, "BAD_ACTION", fmt::format("不支持的 action: {}", action));

    std::string last_user;
    if (const auto it = body.find("messages"); it != body.end() && it->is_array()) {
        for (const auto& m : *it) {
            // Each user message overwrites the one before, so the last one counts even when
            // assistant messages follow it. If its content is empty the chat is refused, whatever
            // earlier messages said.
            if (m.is_object() && m.value("role", "") == "user") last_user = m.value("content", "");
        }
    }
    if (last_user.empty()) return refused(200, "BAD_INPUT", "消息不能为空");
    int turn = 0;
    {
        std::lock_guard lock(state.mu);
        // A new user starts from 0, so the first turn is 1. Refused requests have returned by now
        // and use up no turn. Requests without a uid share the count of the empty string.
        turn = ++state.turns[uid];
    }
    ordered_json reply{{"ok", true},
                       {"reply", fmt::format("你好！收到你说的「{}」。{}", last_user,
                                             kTips[(turn - 1) % std::size(kTips)])},
                       {"scene", fmt::format("chat-{}", turn)},
                       {"cached", false},
                       {"actions", ordered_json::array()}};
    // The action is offered whenever the text contains the word, and it names a fixed memo id, not
    // one looked up in the user's notebook.
    if (last_user.find("待办") != std::string::npos) {
        reply["actions"].push_back(
            {{"type", "complete_todo"}, {"memoId", "memo-1"}, {"label", "把这条待办标为完成"}});
    }
    // An empty notes array still gets notesSaved 0 and an empty list back, while a body without
    // the key gets neither field.
    if (body.contains("notes")) {
        const auto notes = texts(body, "notes");
        reply["notesSaved"] = static_cast<int>(notes.size());
        reply["notes"] = notes;
    }
    return ok_reply(reply);
}

test::HttpReply recommend(State& state, const test::HttpRequest& request) {
    json body;
    if (!read_request(request, body)) return refused(400, "BAD_INPUT", "请求体不是 JSON 对象");
    const std::string uid = body.value("uid", "");
    if (body.value("action", "") == "invalidate") {
        std::lock_guard lock(state.mu);
        // Keys have the form uid|kind|fingerprint. The bar after the uid keeps users apart:
        // invalidating u1 matches "u1|tools|..." but not "u10|tools|...".
        std::erase_if(state.recommended,
                      [&](const std::string& k) { return k.starts_with(uid + "|"); });
        return ok_reply({{"ok", true},
                         {"items", ordered_json::array()},
                         {"mode", "invalidated"},
                         {"invalidated", true}});
    }
    const std::string kind = body.value("kind", "");
    std::vector<std::string> interests = texts(body, "occupations");
    // Occupations and topics are merged into one list, so a resource matches through either.
    for (auto& t : texts(body, "topics")) interests.push_back(std::move(t));
    const auto limit = static_cast<std::size_t>(body.value("limit", 6));

    ordered_json items = ordered_json::array();
    for (const auto& r : kResources) {
        // Items come in table order and are not sorted by score; a match changes the score and the
        // reason, not the place. Rows of another kind are skipped without counting towards the
        // limit, and a limit of 0 gives an empty list.
        if (items.size() >= limit) break;
        if (!kind.empty() && kind != r.kind) continue;
        const bool matched =
            std::find(interests.begin(), interests.end(), r.topic) != interests.end();
        items.push_back({{"id", r.id},
                         {"name", r.name},
                         {"url", fmt::format("https://www.zemlo.example/r/{}", r.id)},
                         {"category", r.category},
                         {"description", r.description},
                         {"score", matched ? 0.92 : 0.5},
                         {"reason", matched ? "和你的职业或兴趣相关" : "很多人常用"}});
    }
    std::string joined;
    for (const auto& i : interests) joined += i + ",";
    // The interests are joined in the order sent, so ["a", "b"] and ["b", "a"] normally give
    // different fingerprints. std::hash promises equal results only within one run of the program,
    // so tests should not store the value.
    const std::string fingerprint = fmt::format("fp-{:016x}", std::hash<std::string>{}(joined));
    bool hit = false;
    {
        std::lock_guard lock(state.mu);
        // insert reports false when the key was already there, so the first request is a miss and
        // an equal one later is a hit, until the user invalidates. The limit is not part of the
        // key, so changing it alone still gives a hit.
        hit = !state.recommended.insert(fmt::format("{}|{}|{}", uid, kind, fingerprint)).second;
    }
    ordered_json reply{{"ok", true},
                       {"items", std::move(items)},
                       {"mode", interests.empty() ? "popular" : "profile"},
                       {"cacheHit", hit},
                       {"profileFingerprint", fingerprint}};
    // Reads the list from the reply, because `items` was moved into it above.
    if (reply["items"].empty()) reply["emptyHint"] = "暂时没有合适的推荐";
    if (uid.empty()) reply["profileDeferredHint"] = "登录并完善职业后，推荐会更贴合你";
    return ok_reply(reply);
}

test::HttpReply explain(State& state, const test::HttpRequest& request) {
    json body;
    if (!read_request(request, body)) return refused(400, "BAD_INPUT", "请求体不是 JSON 对象");
    const std::string id = body.value("id", "");
    const auto* item = find_news(id);
    if (item == nullptr) return refused(200, "NOT_FOUND", "新闻不存在");

    ordered_json goals = ordered_json::array();
    if (const auto it = body.find("goals"); it != body.end() && it->is_array()) {
        for (const auto& g : *it) {
            // A goal may be a plain string or an object with a string title; other shapes are
            // skipped. All goals read this way are returned as matchedGoals, without comparing
            // them with the news item.
            if (g.is_string()) goals.push_back(g.get<std::string>());
            if (g.is_object() && g.contains("title") && g["title"].is_string())
                goals.push_back(g["title"].get<std::string>());
        }
    }
    const auto occupations = texts(body, "occupations");
    const auto tagged = item->at("occupations").get<std::vector<std::string>>();
    // One shared occupation is enough. A request without occupations counts as relevant, so the
    // irrelevance note is filled only when the user named some and none is among the item's tags.
    const bool relevant =
        occupations.empty() ||
        std::any_of(occupations.begin(), occupations.end(), [&](const std::string& o) {
            return std::find(tagged.begin(), tagged.end(), o) != tagged.end();
        });
    bool cached = false;
    {
        std::lock_guard lock(state.mu);
        // Seen before means the same news id and the same uid. Goals and occupations are not in
        // the key, so a repeat with other goals reports cached as true yet carries the new goals.
        cached = !state.explained.insert(id + "|" + body.value("uid", "")).second;
    }
    ordered_json explanation{
        {"what", item->at("summary")},
        {"why", fmt::format("这条消息来自{}，反映了近期的一个变化趋势。",
                            item->at("sourceName").get<std::string>())},
        {"so_what_next", "接下来值得关注后续数据和各方的反应。"},
        {"open_questions", ordered_json::array({"这个变化能持续多久？", "谁会最先受到影响？"})},
        {"implications", ordered_json::array({"相关行业的成本结构可能改变"})},
        {"matchedGoals", std::move(goals)},
        {"watch", ordered_json::array({"下周的后续报道"})},
        {"irrelevanceNote", relevant ? "" : "和你的职业关系不大，可以略读。"},
        {"promptVersion", "explain-v2"},
        {"facts", item->at("content")},
        {"background", ""},
        {"details", ""},
        {"model", "fake-coach-1"},
        {"reading", ordered_json::array({item->at("url")})},
    };
    return ok_reply({{"ok", true}, {"explanation", std::move(explanation)}, {"cached", cached}});
}

}  // namespace

void add_ai_functions(FakeCloud& cloud) {
    // Each handler holds its own shared_ptr to this one State, which therefore lives as long as
    // the routes and is separate for each cloud.
    auto state = std::make_shared<State>();
    cloud.add_handler("/chatWithAI", guarded([state](const auto& r) { return chat(*state, r); }));
    cloud.add_handler("/recommendResources",
                      guarded([state](const auto& r) { return recommend(*state, r); }));
    cloud.add_handler("/explainNews",
                      guarded([state](const auto& r) { return explain(*state, r); }));
    add_news_functions(cloud);
}

}  // namespace zemlo::fake_cloud
