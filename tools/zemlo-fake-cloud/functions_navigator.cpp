/*
 * Answers the navigator's POST routes from memory. A request passes through post(), which parses
 * the body and turns exceptions into a 400 reply, and then reaches a handler that builds a JSON
 * reply. The handlers that need memory share one State through a shared_ptr and hold its mutex
 * while they use it. Recently opened sites are the exception: they are stored in the RestTables
 * given at registration, with ids and times still taken from State. The catalogue is constant, so
 * searching it needs no lock.
 */
#include "functions_navigator.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/text.h"
#include "functions_news.h"

namespace zemlo::fake_cloud {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using test::HttpReply;
using test::HttpRequest;

// A catalogue entry made of literals, so that the table can be constexpr. The entries of kCatalog
// are filled by position, so a member added or moved here must move there too.
struct Site {
    const char* id;
    const char* name;
    const char* url;
    const char* category;
    const char* description;
    const char* tags;  // comma-separated
    double weight;
    bool proxy;
};

// Read by search, by checkWebsite and by the test for sites that are already listed. The last two
// compare addresses after normalize_url, while search looks at the address exactly as written
// here.
constexpr Site kCatalog[] = {
    {"w-docs", "开发者文档", "https://docs.example.com", "dev__docs", "常用语言与框架的参考文档",
     "文档,参考", 3, false},
    {"w-code", "代码托管", "https://code.example.org", "dev__tools", "托管代码与协作评审",
     "代码,协作", 2.5, true},
    {"w-map", "出行地图", "https://map.example.cn", "life__travel", "路线规划与实时路况",
     "地图,出行", 1, false},
};

// A member that is missing, null or not a text reads as "", so callers need one test for all of
// these. The lookup also finds nothing in a value that is not an object, which lets callers pass a
// nested "website" unchecked.
std::string text_of(const json& body, const char* key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// "scheme://host/path" with scheme and host lower-cased, "https://" when no scheme is given and
// no trailing "/".
std::string normalize_url(std::string_view raw) {
    std::string url(text::trim(raw));
    if (url.find("://") == std::string::npos) url = "https://" + url;
    // The search for the path starts after "://", otherwise the scheme's own slashes would be
    // taken for it. With no path the search gives npos, and the minimum makes the host reach to
    // the end.
    const auto scheme_end = url.find("://") + 3;
    const auto host_end = std::min(url.find('/', scheme_end), url.size());
    // The path keeps its case because servers may tell "/A" from "/a". The trimming that follows
    // stops at scheme_end, so an address without a host still keeps its "://".
    std::string out = text::ascii_lower(url.substr(0, host_end)) + url.substr(host_end);
    while (out.size() > scheme_end && out.back() == '/') out.pop_back();
    return out;
}

// The snake_case form of an entry in search results, with the joined tags split into an array.
ordered_json catalog_hit(const Site& s) {
    ordered_json tags = ordered_json::array();
    std::string_view rest = s.tags;
    while (!rest.empty()) {
        // At the last tag there is no comma: substr then takes everything left, and rest becomes
        // empty, which ends the loop. "文档,参考" gives two tags, and a trailing comma would not add
        // an empty one.
        const auto comma = rest.find(',');
        tags.push_back(std::string(rest.substr(0, comma)));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    // The library builds an object here because each element is a pair that starts with a text.
    // The ordered type keeps the members in this order in the reply.
    return {{"id", s.id},
            {"name", s.name},
            {"url", s.url},
            {"icon", ""},
            {"description", s.description},
            {"category", s.category},
            {"tags", std::move(tags)},
            {"occupations", ordered_json::array()},
            {"global_weight", s.weight},
            {"needs_proxy", s.proxy}};
}

// The shorter form for checkWebsite. Catalogue sites count as reviewed, hence the constant
// "approved", against the "pending" that user_sites gives to submissions.
ordered_json check_item(const Site& s) {
    return {{"id", s.id},
            {"name", s.name},
            {"url", s.url},
            {"category", s.category},
            {"description", s.description},
            {"audit_status", "approved"}};
}

// What the navigator remembers between requests. new_id and stamp change members without locking,
// so the caller must already hold mu; the mutex is not recursive, so they could not take it again
// themselves.
struct State {
    std::mutex mu;
    // The last time handed out by stamp(). Recents, bookmarks and sites all draw on it, so their
    // times can be ordered against each other.
    std::int64_t last_opened_ms = 0;
    int next_id = 1;
    std::map<std::string, std::vector<ordered_json>> bookmarks;  // uid -> snake_case bookmarks
    std::vector<ordered_json> actions;
    std::map<std::string, ordered_json> profiles;                  // uid -> camelCase profile
    std::map<std::string, std::vector<ordered_json>> own_sites;    // uid -> sites
    std::map<std::string, std::vector<ordered_json>> submissions;  // uid -> submissions

    // One counter serves all prefixes: a "recent-0001" may be followed by "bm-0002". Four digits
    // are a minimum width, so number 10000 simply gets longer.
    std::string new_id(const char* kind) { return fmt::format("{}-{:04}", kind, next_id++); }

    // Now as the database renders a time stamp, later than every earlier one.
    std::string stamp() {
        using namespace std::chrono;
        const std::int64_t now =
            duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        // If the clock stands still or goes back, the previous time plus one millisecond is used:
        // after 5000, a reading of 5000 or 4990 both give 5001.
        last_opened_ms = std::max(now, last_opened_ms + 1);
        // Whole seconds give the calendar fields and the remainder the three-digit fraction, so
        // 5042 ms ends in "05.042+00:00".
        const auto secs = static_cast<std::time_t>(last_opened_ms / 1000);
        std::tm tm{};
        gmtime_r(&secs, &tm);
        return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}+00:00", tm.tm_year + 1900,
                           tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                           last_opened_ms % 1000);
    }
};

// Used both to seed a profile on its first update and to answer for a user who has none, so both
// replies carry the same members.
ordered_json default_profile(const std::string& uid) {
    return {{"id", uid},
            {"email", nullptr},
            {"selectedOccupations", ordered_json::array()},
            {"occupationDetails", ordered_json::array()},
            {"topics", ordered_json::array()},
            {"languagePreference", "zh"},
            {"customOccupation", ""},
            {"subscription", "free"},
            {"subscriptionExpiry", nullptr}};
}

// Counts an opening of a site. A row is identified by uid and the exact address text; the address
// is not normalised here, so "/a" and "/a/" are separate rows.
HttpReply upsert_recent(State& state, RestTables& tables, const json& body) {
    const std::string uid = text_of(body, "uid");
    const json website = body.value("website", json::object());
    const std::string url = text_of(website, "url");
    // Refusals for a request's content travel with status 200 and "ok" false; status 400 is left
    // to bodies that cannot be read as expected.
    if (uid.empty() || url.empty()) return refused(200, "BAD_INPUT", "缺少 uid 或网址");
    // Must stay held across tables.update, because the callback below calls new_id. Locking mu
    // again inside the callback would deadlock.
    std::lock_guard lock(state.mu);
    const std::string now = state.stamp();
    std::string action = "inserted";
    tables.update("website_recents", [&](std::vector<RestTables::Row>& rows) {
        for (auto& row : rows) {
            if (row.value("uid", "") == uid && row.value("url", "") == url) {
                // Only the count, the time and the name change on a repeat; id, icon, category and
                // website_id stay as first stored.
                row["open_count"] = row.value("open_count", 0) + 1;
                row["last_opened_at"] = now;
                row["name"] = text_of(website, "name");
                action = "updated";
                // Leaves the callback only. The reply is still built below, now with "updated".
                return;
            }
        }
        // Optional columns hold null instead of an empty text, while name and icon stay texts.
        const auto nullable = [&](const char* key) {
            const std::string v = text_of(website, key);
            return v.empty() ? ordered_json(nullptr) : ordered_json(v);
        };
        rows.push_back({{"id", state.new_id("recent")},
                        {"uid", uid},
                        {"website_id", nullable("websiteId")},
                        {"url", url},
                        {"name", text_of(website, "name")},
                        {"icon", text_of(website, "icon")},
                        {"category", nullable("category")},
                        {"last_opened_at", now},
                        {"open_count", 1}});
    });
    return ok_reply({{"ok", true}, {"action", action}, {"trimmed", 0}});
}

// The same request sent twice adds and then removes: the presence of the exact address in the
// user's list decides which.
HttpReply toggle_bookmark(State& state, const json& body) {
    const std::string uid = text_of(body, "uid");
    const json website = body.value("website", json::object());
    const std::string url = text_of(website, "url");
    if (uid.empty() || url.empty()) return refused(200, "BAD_INPUT", "缺少 uid 或网址");
    std::lock_guard lock(state.mu);
    auto& list = state.bookmarks[uid];
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const ordered_json& b) { return b["url"] == url; });
    if (it != list.end()) {
        list.erase(it);
        return ok_reply({{"ok", true}, {"action", "removed"}});
    }
    // website is known to be an object here, since a url was found in it, so value() cannot fail
    // on its type.
    ordered_json bookmark{{"id", state.new_id("bm")},
                          {"uid", uid},
                          {"website_id", website.value("websiteId", json(nullptr))},
                          {"url", url},
                          {"name", text_of(website, "name")},
                          {"icon", text_of(website, "icon")},
                          {"category", website.value("category", json(nullptr))},
                          {"occupations", website.value("occupations", json::array())},
                          {"created_at", state.stamp()}};
    // Newest first; getBookmarks returns the list in this stored order.
    list.insert(list.begin(), bookmark);
    return ok_reply({{"ok", true}, {"action", "added"}, {"bookmark", bookmark}});
}

// A partial update: members missing from the request keep their value, and the reply carries the
// whole profile.
HttpReply update_profile(State& state, const json& body) {
    const std::string uid = text_of(body, "uid");
    if (uid.empty()) return refused(200, "NEED_LOGIN", "请先登录");
    std::lock_guard lock(state.mu);
    // Inserts the default only for a new uid; an existing profile is left as it is.
    auto [it, fresh] = state.profiles.try_emplace(uid, default_profile(uid));
    ordered_json& profile = it->second;
    if (body.contains("email")) profile["email"] = body["email"];
    // With email above, these are the members a request can set. A "subscription" in the body is
    // ignored and stays "free".
    for (const char* key : {"selectedOccupations", "occupationDetails", "topics",
                            "languagePreference", "customOccupation"}) {
        if (body.contains(key)) profile[key] = body[key];
    }
    return ok_reply({{"ok", true}, {"profile", profile}});
}

// One route for several actions. The user comes from the access token, never from a uid in the
// body.
HttpReply user_sites(State& state, FakeAuthService& auth, const json& body) {
    const auto uid = auth.user_of_token(text_of(body, "accessToken"));
    if (!uid) return refused(200, "NEED_LOGIN", "请先登录");
    const std::string action = text_of(body, "action");
    std::lock_guard lock(state.mu);
    // Looking up with [] creates an empty list for a new user, which is sent as []. Both
    // references stay valid because map entries do not move.
    auto& own = state.own_sites[*uid];
    auto& submitted = state.submissions[*uid];
    if (action == "localList") return ok_reply({{"ok", true}, {"items", own}});
    if (action == "mySubmissions") return ok_reply({{"ok", true}, {"items", submitted}});
    if (action == "localRemove") {
        const std::string id = text_of(body, "id");
        const auto it = std::find_if(own.begin(), own.end(),
                                     [&](const ordered_json& s) { return s["id"] == id; });
        if (it == own.end()) return refused(200, "NOT_FOUND", "站点不存在");
        own.erase(it);
        return ok_reply({{"ok", true}, {"id", id}});
    }
    // Past this point the action is either localAdd or submit, which the two-way choices below
    // rely on.
    if (action != "localAdd" && action != "submit") return refused(200, "BAD_INPUT", "未知操作");

    const json item = body.value("item", json(nullptr));
    if (!item.is_object() || text_of(item, "url").empty() || text_of(item, "name").empty())
        return refused(200, "BAD_INPUT", "请填写网站名称和网址");
    const std::string url = normalize_url(text_of(item, "url"));
    // Duplicates are looked for in the chosen list alone, so one site may be both saved and
    // submitted.
    auto& list = action == "localAdd" ? own : submitted;
    const auto same = std::find_if(list.begin(), list.end(),
                                   [&](const ordered_json& s) { return s["url"] == url; });
    // A repeated localAdd succeeds and returns the stored entry; a repeated submit is refused
    // further down.
    if (action == "localAdd" && same != list.end())
        return ok_reply({{"ok", true}, {"item", *same}, {"duplicate", true}});
    if (action == "submit") {
        // Only submissions are held against the catalogue. This test comes before the pending one,
        // so a listed site answers ALREADY_EXISTS.
        for (const Site& s : kCatalog)
            if (normalize_url(s.url) == url) return refused(200, "ALREADY_EXISTS", "该网站已收录");
        if (same != list.end()) return refused(200, "PENDING", "该网站已提交，正在审核");
    }
    ordered_json site{{"id", state.new_id(action == "localAdd" ? "mine" : "sub")},
                      {"name", text_of(item, "name")},
                      {"url", url},
                      {"description", text_of(item, "description")},
                      {"category", item.value("category", json(nullptr))},
                      {"created_at", state.stamp()}};
    // Set only on submissions; a site saved by localAdd has no such member.
    if (action == "submit") site["audit_status"] = "pending";
    list.push_back(site);
    return ok_reply({{"ok", true}, {"item", site}, {"duplicate", false}});
}

// Works without a login: a token that gives no user only leaves ownPending out of the reply.
HttpReply check_site(State& state, FakeAuthService& auth, const json& body) {
    const std::string raw_url = text_of(body, "url");
    const std::string keyword = text_of(body, "keyword");
    ordered_json reply{{"ok", true}};
    const std::string url = raw_url.empty() ? std::string() : normalize_url(raw_url);
    reply["normalizedUrl"] = url.empty() ? ordered_json(nullptr) : ordered_json(url);
    ordered_json similar = ordered_json::array();
    for (const Site& s : kCatalog) {
        // The exact match is tested first, so a site is never listed as similar to itself. An
        // empty keyword is excluded because every name contains the empty text.
        if (!url.empty() && normalize_url(s.url) == url) {
            reply["exact"] = check_item(s);
        } else if (!keyword.empty() &&
                   std::string_view(s.name).find(keyword) != std::string::npos) {
            similar.push_back(check_item(s));
        }
    }
    reply["similar"] = std::move(similar);
    if (const auto uid = auth.user_of_token(text_of(body, "accessToken")); uid && !url.empty()) {
        std::lock_guard lock(state.mu);
        // At most one entry can match, since submit refuses an address already in the list.
        for (const auto& s : state.submissions[*uid])
            if (s["url"] == url) reply["ownPending"] = s;
    }
    return ok_reply(reply);
}

// Plain, case-sensitive substring matching. Hits keep catalogue order; the weight is only
// reported.
HttpReply search(const json& body) {
    const std::string query(text::trim(text_of(body, "query")));
    ordered_json items = ordered_json::array();
    for (const Site& s : kCatalog) {
        // Without the first test an empty query would hit every site. "参考" matches both
        // description and tags of one site but adds it once.
        const bool hit =
            !query.empty() && (std::string_view(s.name).find(query) != std::string::npos ||
                               std::string_view(s.description).find(query) != std::string::npos ||
                               std::string_view(s.tags).find(query) != std::string::npos ||
                               std::string_view(s.url).find(query) != std::string::npos);
        if (hit) items.push_back(catalog_hit(s));
    }
    return ok_reply({{"ok", true}, {"source", "fake-catalog"}, {"items", std::move(items)}});
}

// A POST handler reading the body as a JSON object.
Handler post(std::function<HttpReply(const json&)> handle) {
    // The parsing and the handler both run inside guarded, so a member of the wrong type that
    // throws also ends as a 400.
    return guarded([handle = std::move(handle)](const HttpRequest& request) {
        json body;
        if (!read_request(request, body)) return refused(400, "BAD_INPUT", "请求体不是 JSON 对象");
        return handle(body);
    });
}

}  // namespace

void add_navigator_functions(FakeCloud& cloud, const std::shared_ptr<RestTables>& tables,
                             const std::shared_ptr<FakeAuthService>& auth) {
    // Each handler holds a copy of this pointer, which keeps the state alive after this function
    // returns. A second call would start with separate state.
    auto state = std::make_shared<State>();
    cloud.add_handler("/upsertWebsiteRecent", post([state, tables](const json& body) {
                          return upsert_recent(*state, *tables, body);
                      }));
    cloud.add_handler(
        "/getBookmarks", post([state](const json& body) {
            // Held until the reply is built, because the list is read in place.
            std::lock_guard lock(state->mu);
            return ok_reply({{"ok", true}, {"items", state->bookmarks[text_of(body, "uid")]}});
        }));
    cloud.add_handler("/toggleBookmark",
                      post([state](const json& body) { return toggle_bookmark(*state, body); }));
    cloud.add_handler("/logUserAction", post([state](const json& body) {
                          if (text_of(body, "action").empty())
                              return refused(200, "BAD_INPUT", "缺少 action");
                          std::lock_guard lock(state->mu);
                          state->actions.emplace_back(body);
                          return ok_reply({{"ok", true}});
                      }));
    cloud.add_handler(
        "/getUserProfile", post([state](const json& body) {
            const std::string uid = text_of(body, "uid");
            std::lock_guard lock(state->mu);
            // find instead of [], so reading a profile does not create it: "exists" stays false
            // until the first update.
            const auto it = state->profiles.find(uid);
            const bool exists = it != state->profiles.end();
            return ok_reply({{"ok", true},
                             {"exists", exists},
                             {"profile", exists ? it->second : default_profile(uid)}});
        }));
    cloud.add_handler("/updateUserProfile",
                      post([state](const json& body) { return update_profile(*state, body); }));
    cloud.add_handler("/userWebsiteApi", post([state, auth](const json& body) {
                          return user_sites(*state, *auth, body);
                      }));
    cloud.add_handler("/checkWebsite", post([state, auth](const json& body) {
                          return check_site(*state, *auth, body);
                      }));
    cloud.add_handler("/searchWebsites", post([](const json& body) { return search(body); }));
}

}  // namespace zemlo::fake_cloud
