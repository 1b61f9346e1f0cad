/*
 * Keeps memos, goals, reviews and countdowns in memory and answers requests to create, list,
 * change and delete them; two coach checks compute their reply from the request alone. A Kind
 * describes the members of a record, a Shelf stores the records, and create and apply work from
 * that description, so one handler, manage, serves three kinds. Memos have handlers of their own
 * for paging, deduplication and snake_case replies. The stateful handlers share one Planner and
 * hold its mutex throughout their work on a shelf, because they use pointers into its records.
 */
#include "functions_planner.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "functions_news.h"

namespace zemlo::fake_cloud {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using test::HttpReply;
using test::HttpRequest;

// The bound is exclusive: an equal memo sent 59,999 ms after the first is a duplicate, one sent at
// 60,000 ms is new.
constexpr std::int64_t kDedupeWindowMs = 60'000;
constexpr std::size_t kMemoPage = 20;

std::string iso_utc(std::int64_t unix_ms) {
    // Rounds down for times before 1970 too, where plain division would round towards zero and
    // leave a negative fraction. For -1 this gives second -1 and 999 ms; for -1000 it gives second
    // -1 and 0 ms.
    const std::int64_t secs = unix_ms >= 0 ? unix_ms / 1000 : -((-unix_ms + 999) / 1000);
    const auto t = static_cast<std::time_t>(secs);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900,
                       tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                       unix_ms - secs * 1000);
}

// "aiProcessedAt" → "ai_processed_at".
std::string snake_case(const std::string& name) {
    std::string out;
    for (const char c : name) {
        // The cast is needed because a plain char may be negative for bytes outside ASCII, which
        // isupper must not be given.
        if (std::isupper(static_cast<unsigned char>(c)) != 0) {
            out += '_';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            out += c;
        }
    }
    return out;
}

// Renames the outer members only; names inside nested values stay as they are. Used for memos,
// while the replies of manage keep camelCase.
ordered_json snake_members(const ordered_json& record) {
    ordered_json out = ordered_json::object();
    for (const auto& [name, value] : record.items()) out[snake_case(name)] = value;
    return out;
}

HttpReply not_found() {
    return refused(200, "NOT_FOUND", "记录不存在");
}

HttpReply missing(const std::string& member) {
    return refused(200, "BAD_INPUT", fmt::format("缺少 {}", member));
}

HttpReply not_json() {
    return refused(400, "BAD_INPUT", "请求体不是 JSON 对象");
}

// The page's key results as the cloud keeps them: objects with a text title; metric, target and
// current as texts (numbers written as their text) or null.
ordered_json key_results(const json& value) {
    ordered_json out = ordered_json::array();
    // Anything but an array counts as an empty list, so sending null removes all key results.
    if (!value.is_array()) return out;
    for (const auto& given : value) {
        // Entries without a text title are dropped silently. expand_concepts and the goal check
        // read the title as a text and depend on this.
        if (!given.is_object() || !given.contains("title") || !given["title"].is_string()) continue;
        ordered_json kept{{"title", given["title"]}};
        for (const char* member : {"metric", "target", "current"}) {
            const auto it = given.find(member);
            if (it == given.end() || it->is_null()) {
                kept[member] = nullptr;
            } else {
                // dump() writes a number as its JSON text: a target of 10 is kept as "10".
                // Together with the null above, each kept entry has all three members.
                kept[member] = it->is_string() ? it->get<std::string>() : it->dump();
            }
        }
        out.push_back(std::move(kept));
    }
    return out;
}

// One kind of record: the members a create starts from (every member but id, uid and the two
// times, with its default), the texts a create must carry, the members an empty text clears and
// the members a list may be narrowed by.
struct Kind {
    const char* id_prefix;
    // Also the list of members a request may set: apply walks over these names, so others in the
    // body, such as id or uid, are ignored.
    ordered_json blank;
    std::vector<std::string> required;
    std::vector<std::string> clearable;
    std::vector<std::string> filters;
};

// A static, because a Shelf keeps a reference to its Kind. The entries follow the order of the
// struct: prefix, defaults, required, clearable, filters.
const Kind& memo_kind() {
    static const Kind kind{"memo",
                           {{"content", ""},
                            {"isTodo", false},
                            {"isDone", false},
                            {"intentType", "note"},
                            {"intentTags", ordered_json::array()},
                            {"aiProcessedAt", nullptr},
                            {"dueDate", nullptr},
                            {"goalId", nullptr}},
                           {"content"},
                           {"dueDate", "goalId"},
                           {}};
    return kind;
}

// The concept members are ordinary ones with null or empty defaults until expand_concepts fills
// them in.
const Kind& goal_kind() {
    static const Kind kind{"goal",
                           {{"title", ""},
                            {"keyResults", ordered_json::array()},
                            {"periodType", "month"},
                            {"deadline", nullptr},
                            {"status", "active"},
                            {"sortOrder", 0},
                            {"matchConcepts", ordered_json::array()},
                            {"conceptsHash", nullptr},
                            {"conceptsAt", nullptr},
                            {"conceptsSource", nullptr}},
                           {"title"},
                           {"deadline"},
                           {}};
    return kind;
}

// The only kind with filters: a list can be narrowed by period type and by goal.
const Kind& review_kind() {
    static const Kind kind{"review",
                           {{"goalId", nullptr},
                            {"periodType", "week"},
                            {"periodStart", ""},
                            {"periodEnd", ""},
                            {"content", ""},
                            {"aiContent", nullptr},
                            {"aiPromptVersion", nullptr},
                            {"status", "draft"}},
                           {"periodStart", "periodEnd"},
                           {"goalId", "aiContent"},
                           {"periodType", "goalId"}};
    return kind;
}

// Nothing is clearable here, so a null in an update is ignored and the old value stays.
const Kind& countdown_kind() {
    static const Kind kind{"cd",
                           {{"title", ""},
                            {"targetDate", ""},
                            {"category", "personal"},
                            {"recurrence", "once"},
                            {"rule", ordered_json::object()},
                            {"notes", ""}},
                           {"title", "targetDate"},
                           {},
                           {}};
    return kind;
}

// The records of one kind, all users together, oldest first.
struct Shelf {
    explicit Shelf(const Kind& k) : kind(k) {}

    const Kind& kind;
    // Only ever rises, so the id of a deleted record is not given out again: after creating two
    // and deleting the second, the next one is number 3.
    int created = 0;
    std::vector<ordered_json> records;

    // Both uid and id must match, so another user's record looks like a missing one. The pointer
    // is good only until records are added or erased, hence the lock must be held while it is
    // used.
    ordered_json* find(const std::string& uid, const json& id) {
        // Converted once before the loop, since the request and the records use different JSON
        // types.
        const ordered_json wanted = id;
        for (auto& r : records) {
            if (r["uid"] == uid && r["id"] == wanted) return &r;
        }
        return nullptr;
    }

    bool erase(const std::string& uid, const json& id) {
        const ordered_json wanted = id;
        const auto before = records.size();
        std::erase_if(records,
                      [&](const ordered_json& r) { return r["uid"] == uid && r["id"] == wanted; });
        return records.size() != before;
    }
};

// Copies the members the request carries into the record; an empty text clears a clearable one.
void apply(ordered_json& record, const Kind& kind, const json& body) {
    // Walks the known members rather than the request's, so unknown names never get into a record.
    for (const auto& [name, fallback] : kind.blank.items()) {
        const auto it = body.find(name);
        if (it == body.end()) continue;
        // For a clearable member both null and "" mean "remove". Elsewhere "" is stored as a text:
        // an empty dueDate becomes null, an empty title stays "".
        const bool clear =
            std::find(kind.clearable.begin(), kind.clearable.end(), name) != kind.clearable.end() &&
            (it->is_null() || (it->is_string() && it->get<std::string>().empty()));
        if (clear) {
            record[name] = nullptr;
        } else if (name == "keyResults") {
            // Comes before the null test below, so null reaches key_results and empties the list.
            record[name] = key_results(*it);
        } else if (!it->is_null()) {
            // A null for a member that is not clearable is skipped and the old value remains;
            // other values are stored as given.
            record[name] = *it;
        }
    }
}

// The state behind the planner routes. Its methods do not lock, so callers of create must hold mu.
struct Planner {
    explicit Planner(const Clock& c) : clock(c) {}

    // Held by reference, so the clock must live as long as the registered handlers.
    const Clock& clock;
    std::mutex mu;
    Shelf memos{memo_kind()};
    Shelf goals{goal_kind()};
    Shelf reviews{review_kind()};
    Shelf countdowns{countdown_kind()};
    // Keyed by memo id, since the record itself holds its time only as text. Entries outlive
    // deleted memos, which does no harm because ids are not reused.
    std::map<std::string, std::int64_t> memo_created_ms;  // for the dedupe window

    std::string now() const { return iso_utc(clock.now_unix_ms()); }

    // A new record of the shelf's kind from the request; nothing when a required text is missing
    // (`missing_member` then names it).
    ordered_json* create(Shelf& shelf, const std::string& uid, const json& body,
                         std::string& missing_member) {
        // Checked before an id is drawn, so a refused request uses up no number. An empty text
        // passes, as only the presence and the type are tested.
        for (const auto& name : shelf.kind.required) {
            const auto it = body.find(name);
            if (it == body.end() || !it->is_string()) {
                missing_member = name;
                return nullptr;
            }
        }
        ordered_json record{{"id", fmt::format("{}-{}", shelf.kind.id_prefix, ++shelf.created)},
                            {"uid", uid}};
        // The defaults must go in before apply, or they would overwrite what the request carries.
        record.update(shelf.kind.blank);
        apply(record, shelf.kind, body);
        record["createdAt"] = now();
        // Copied instead of asking the clock again, so a new record has two equal times.
        record["updatedAt"] = record["createdAt"];
        shelf.records.push_back(std::move(record));
        // Taken after push_back, which may move all records; pointers obtained earlier are no
        // longer valid then.
        return &shelf.records.back();
    }
};

using Lock = std::lock_guard<std::mutex>;

// The member must exist in the record, because reading a missing one from a const object is
// undefined. The names passed in all belong to the blank record of the kind.
bool same_member(const ordered_json& record, const char* name, const json& wanted) {
    return record[name] == ordered_json(wanted);
}

// ---- memos ------------------------------------------------------------------------------------

HttpReply get_memos(Planner& p, const HttpRequest& request) {
    json body;
    if (!read_request(request, body)) return not_json();
    const std::string uid = body.value("uid", "");
    // Negative offsets are raised to 0 before the cast, which would otherwise turn -1 into a huge
    // number.
    const auto offset =
        static_cast<std::size_t>(std::max<std::int64_t>(0, body.value("offset", std::int64_t{0})));
    const std::string kind = body.value("kind", "");

    ordered_json items = ordered_json::array();
    std::size_t total = 0;
    Lock lock(p.mu);
    // Records are stored oldest first, so walking backwards lists the newest first. Testing before
    // the decrement lets the unsigned index stop at 0.
    for (std::size_t i = p.memos.records.size(); i-- > 0;) {
        auto& memo = p.memos.records[i];
        if (memo["uid"] != uid) continue;
        if (!kind.empty() && memo["isTodo"].get<bool>() != (kind == "todo")) continue;
        if (total >= offset && items.size() < kMemoPage) items.push_back(snake_members(memo));
        // Counts matches beyond the page as well, as hasMore needs the full number. With 45 memos,
        // offset 20 gives 20 items and 40 < 45, so more follow; offset 40 gives the last 5.
        ++total;
    }
    return ok_reply(
        {{"ok", true}, {"items", std::move(items)}, {"hasMore", offset + kMemoPage < total}});
}

HttpReply create_memo(Planner& p, const HttpRequest& request) {
    json body;
    if (!read_request(request, body)) return not_json();
    const std::string uid = body.value("uid", "");
    json intent = body.value("intentType", json("note"));
    json due = body.value("dueDate", json());
    json goal = body.value("goalId", json());
    // Stored memos hold null where the request had an empty text. Without the same step here, a
    // repeated request with "" would never compare equal to its first copy.
    if (due == "") due = nullptr;
    if (goal == "") goal = nullptr;
    body["intentType"] = intent;
    // Derived from the intent, so an isTodo sent by the client is overruled.
    body["isTodo"] = intent == "todo";

    Lock lock(p.mu);
    const std::int64_t now = p.clock.now_unix_ms();
    for (auto it = p.memos.records.rbegin(); it != p.memos.records.rend(); ++it) {
        const ordered_json& m = *it;
        // Compares the memo as it is now: one edited since its creation no longer counts as the
        // same. Tags and isDone play no part.
        const bool same = m["uid"] == uid &&
                          same_member(m, "content", body.value("content", json())) &&
                          same_member(m, "intentType", intent) && same_member(m, "dueDate", due) &&
                          same_member(m, "goalId", goal);
        // The window runs from the creation of the stored memo. A duplicate does not renew it, so
        // repeated sending cannot hold off a new memo forever.
        if (same && now - p.memo_created_ms[m["id"].get<std::string>()] < kDedupeWindowMs) {
            return ok_reply({{"ok", true}, {"memo", snake_members(m)}, {"deduped", true}});
        }
    }
    std::string missing_member;
    const ordered_json* memo = p.create(p.memos, uid, body, missing_member);
    if (memo == nullptr) return missing(missing_member);
    p.memo_created_ms[(*memo)["id"].get<std::string>()] = now;
    return ok_reply({{"ok", true}, {"memo", snake_members(*memo)}, {"deduped", false}});
}

HttpReply update_memo(Planner& p, const HttpRequest& request) {
    json body;
    if (!read_request(request, body)) return not_json();
    // A memo's kind is fixed when it is made.
    body.erase("isTodo");
    body.erase("intentType");
    Lock lock(p.mu);
    // Edits leave the creation time alone, so the window for duplicates is not affected.
    ordered_json* memo = p.memos.find(body.value("uid", ""), body.value("id", json()));
    if (memo == nullptr) return not_found();
    apply(*memo, p.memos.kind, body);
    (*memo)["updatedAt"] = p.now();
    // "deduped" is constant here; it gives the reply the same members as that of createMemo.
    return ok_reply({{"ok", true}, {"memo", snake_members(*memo)}, {"deduped", false}});
}

HttpReply delete_memo(Planner& p, const HttpRequest& request) {
    json body;
    if (!read_request(request, body)) return not_json();
    Lock lock(p.mu);
    if (!p.memos.erase(body.value("uid", ""), body.value("id", json()))) return not_found();
    return ok_reply({{"ok", true}});
}

// ---- goals, reviews, countdowns -----------------------------------------------------------------

// Fills a goal's concept members from its title and key results.
void expand_concepts(Planner& p, ordered_json& goal) {
    std::vector<std::string> concepts;
    const auto add = [&](const std::string& text) {
        std::istringstream words(text);
        // Splits at white space and keeps the first occurrence of each word, case-sensitively.
        // "Read more" and "Read daily" give Read, more, daily; a title without spaces stays one
        // concept.
        for (std::string w; words >> w;) {
            if (std::find(concepts.begin(), concepts.end(), w) == concepts.end())
                concepts.push_back(w);
        }
    };
    add(goal["title"].get<std::string>());
    for (const auto& kr : goal["keyResults"]) add(kr["title"].get<std::string>());
    std::string joined;
    // Words contain no line break, so the separator keeps lists apart that would otherwise join to
    // the same text, such as "ab", "c" and "a", "bc".
    for (const auto& c : concepts) joined += c + "\n";
    goal["matchConcepts"] = concepts;
    // Padded to 16 hex digits. The standard promises equal results of std::hash only within one
    // run of the program, so the value must not be compared across runs.
    goal["conceptsHash"] = fmt::format("{:016x}", std::hash<std::string>{}(joined));
    goal["conceptsAt"] = p.now();
    goal["conceptsSource"] = "fake-coach";
    goal["updatedAt"] = goal["conceptsAt"];
}

// The member pointer selects the shelf, which lets goals, reviews and countdowns share this code.
HttpReply manage(Planner& p, Shelf Planner::*which, const HttpRequest& request) {
    json body;
    if (!read_request(request, body)) return not_json();
    Shelf& shelf = p.*which;
    const std::string action = body.value("action", "");
    const std::string uid = body.value("uid", "");
    const json id = body.value("id", json());
    // Goals alone are sorted and can have their concepts expanded; the address tells which shelf
    // was selected.
    const bool goals = &shelf == &p.goals;
    // Covers the whole action, as the list holds pointers into the records until they are copied
    // into the reply.
    Lock lock(p.mu);

    if (action == "list") {
        std::vector<const ordered_json*> mine;
        for (const auto& r : shelf.records) {
            if (r["uid"] != uid) continue;
            // A filter that is absent or null does not narrow, and several must all match. Kinds
            // without filters keep every record of the user, because all_of is true for an empty
            // range.
            const bool kept = std::all_of(shelf.kind.filters.begin(), shelf.kind.filters.end(),
                                          [&](const std::string& f) {
                                              return !body.contains(f) || body[f].is_null() ||
                                                     same_member(r, f.c_str(), body[f]);
                                          });
            if (kept) mine.push_back(&r);
        }
        if (goals) {
            // Stable, so goals with equal sortOrder stay in the order they were created. sortOrder
            // must be a number; anything else throws.
            std::stable_sort(mine.begin(), mine.end(), [](const auto* a, const auto* b) {
                return (*a)["sortOrder"].template get<std::int64_t>() <
                       (*b)["sortOrder"].template get<std::int64_t>();
            });
        }
        ordered_json items = ordered_json::array();
        for (const auto* r : mine) items.push_back(*r);
        return ok_reply({{"ok", true}, {"items", std::move(items)}});
    }
    if (action == "create") {
        std::string missing_member;
        const ordered_json* created = p.create(shelf, uid, body, missing_member);
        if (created == nullptr) return missing(missing_member);
        return ok_reply({{"ok", true}, {"item", *created}});
    }
    if (action == "delete") {
        if (!shelf.erase(uid, id)) return not_found();
        return ok_reply({{"ok", true}});
    }
    // Both spellings are accepted, but only for goals; on other shelves they end as BAD_ACTION.
    const bool expand = goals && (action == "expandconcepts" || action == "expand_concepts");
    // Tested before the lookup, so an unknown action is reported as such even when the id does not
    // exist either.
    if (action != "update" && !expand) {
        return refused(200, "BAD_ACTION", fmt::format("不支持的 action: {}", action));
    }
    ordered_json* record = shelf.find(uid, id);
    if (record == nullptr) return not_found();
    if (expand) {
        expand_concepts(p, *record);
    } else {
        apply(*record, shelf.kind, body);
        (*record)["updatedAt"] = p.now();
    }
    return ok_reply({{"ok", true}, {"item", *record}});
}

// ---- the coach's checks
// ---------------------------------------------------------------------------

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Empty lines are left out, so the size is the number of lines with content: "a", an empty
        // line and "b" count as two.
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

HttpReply coach_review_value(const HttpRequest& request) {
    json body;
    if (!read_request(request, body)) return not_json();
    const auto lines = lines_of(body.value("content", ""));
    const std::string period =
        fmt::format("{} 到 {}", body.value("periodStart", "?"), body.value("periodEnd", "?"));
    // The first question is always asked; the second quotes the first line and so needs one to
    // exist.
    ordered_json questions = ordered_json::array();
    questions.push_back(fmt::format("{}这段时间里，哪件事真正推动了你的目标？", period));
    if (!lines.empty())
        questions.push_back(fmt::format("「{}」带来了什么可以衡量的变化？", lines[0]));
    // Everything after the first three lines is offered for cutting.
    ordered_json cut = ordered_json::array();
    // For five lines this yields the fourth and fifth; with three or fewer the loop does not run
    // and the list stays empty.
    for (std::size_t i = 3; i < lines.size(); ++i) cut.push_back(lines[i]);
    return ok_reply(
        {{"ok", true},
         {"aiContent", fmt::format("这份复盘写了 {} 件事，先把最重要的一件讲透。", lines.size())},
         {"challenge",
          {{"questions", std::move(questions)},
           {"summary", fmt::format("{}（{}）的复盘共 {} 行", body.value("periodType", "week"),
                                   period, lines.size())},
           {"cutCandidates", std::move(cut)}}},
         {"promptVersion", "review-value-v1"}});
}

HttpReply coach_challenge_goal(const HttpRequest& request) {
    json body;
    if (!read_request(request, body)) return not_json();
    const std::string title = body.value("title", "");
    ordered_json questions = ordered_json::array();
    questions.push_back(fmt::format("「{}」做到什么程度算完成？", title));
    // Run through the same cleaning as stored goals, which guarantees that title and target exist
    // when they are read below.
    const ordered_json results = key_results(body.value("keyResults", json()));
    for (const auto& kr : results) {
        // Only a missing or null target raises a question. A target of 0 has become the text "0"
        // and counts as given.
        if (kr["target"].is_null())
            questions.push_back(
                fmt::format("关键结果「{}」的目标值是多少？", kr["title"].get<std::string>()));
    }
    const std::string deadline = body.value("deadline", "");
    // Without a deadline the rewrite falls back to the period, "month" if none is given. The
    // verdict depends only on whether a usable key result remains.
    return ok_reply(
        {{"ok", true},
         {"challenge",
          {{"questions", std::move(questions)},
           {"rewrite", deadline.empty()
                           ? fmt::format("本{}内：{}", body.value("periodType", "month"), title)
                           : fmt::format("{} 前：{}", deadline, title)},
           {"verdict", results.empty() ? "还缺可以衡量的关键结果" : "目标清楚，可以开始"}}},
         {"promptVersion", "goal-challenge-v1"}});
}

}  // namespace

void add_planner_functions(FakeCloud& cloud, const Clock& clock) {
    auto p = std::make_shared<Planner>(clock);
    // The reference to cloud is used only during registration. The stored handler copies the
    // shared pointer and the function pointer, so it stays valid after this function returns.
    const auto on = [&cloud, p](const char* path,
                                HttpReply (*handler)(Planner&, const HttpRequest&)) {
        cloud.add_handler(path,
                          guarded([p, handler](const HttpRequest& r) { return handler(*p, r); }));
    };
    on("/getMemos", get_memos);
    on("/createMemo", create_memo);
    on("/updateMemo", update_memo);
    on("/deleteMemo", delete_memo);
    for (const auto& [path, member] : {std::pair{"/manageGoals", &Planner::goals},
                                       std::pair{"/manageReviews", &Planner::reviews},
                                       std::pair{"/manageCountdowns", &Planner::countdowns}}) {
        // The member pointer is copied into the handler, since the loop variable is gone by the
        // time a request arrives.
        cloud.add_handler(path, guarded([p, shelf = member](const HttpRequest& r) {
                              return manage(*p, shelf, r);
                          }));
    }
    // The coach checks keep nothing, so they are registered without the planner and take no lock.
    cloud.add_handler("/coachReviewValue", guarded(coach_review_value));
    cloud.add_handler("/coachChallengeGoal", guarded(coach_challenge_goal));
}

}  // namespace zemlo::fake_cloud
