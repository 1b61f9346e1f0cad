/*
 * Serves the website navigator. Categories and recently opened sites are read straight from
 * database tables, while bookmarks and the recording of an opened site go through cloud functions.
 * Database rows are read into row records with the column names and written out under the page's
 * camelCase names. The category list is gathered over several pages and written as text by hand
 * because of its size; the shorter recent list is built as a JSON value. The two commands that
 * send a site share forward_site.
 */
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "auth/signed_in.h"
#include "cloud/function_client.h"
#include "cloud/navigator_records.h"
#include "cloud/rest_client.h"
#include "commands/cloud.h"
#include "core/json.h"
#include "core/log.h"
#include "core/text.h"

namespace zemlo::commands {
namespace {

using cloud::defaulted;
using cloud::optional;
using cloud::OrderedJson;
using cloud::required;

// Rows asked for in each request, and also the step between offsets.
constexpr int kCategoryPage = 200;
// Offsets run 0, 200, up to 5000 inclusive, so there are at most 26 requests and 5200 rows.
constexpr int kLastCategoryOffset = 5000;

// A column added here must also be named in the select list of list_website_categories. If it is
// to reach the page, append_category must write it and category_room must count it.
struct CategoryRow {
    std::string id;
    std::optional<std::string> parent_id;
    std::int32_t level = 1;
    std::string name;
    std::optional<std::string> slug;
    std::string type = "professional";
    std::string icon;
    std::int32_t sort_order = 0;

    static constexpr auto schema() {
        using R = CategoryRow;
        return record::Schema{
            "RawRow",
            required("id", &R::id),
            optional("parent_id", &R::parent_id),
            defaulted("level", &R::level),
            required("name", &R::name),
            optional("slug", &R::slug),
            defaulted("type", &R::type),
            defaulted("icon", &R::icon),
            defaulted("sort_order", &R::sort_order),
        };
    }
};

// What append_category writes for the row, escapes aside: its texts, and at most 112 bytes of
// names, marks and numbers.
std::size_t category_room(const CategoryRow& row) {
    // 112 is the worst case: 73 bytes of member names and punctuation, 8 for the quotes of the
    // four plain texts, 8 for two nulls, 22 for two integers such as -2147483648, and 1 for the
    // comma between rows. Escapes can push a row past it, which costs only a regrowth of the
    // string.
    const auto size = [](const std::optional<std::string>& v) { return v ? v->size() : 0; };
    return 112 + row.id.size() + row.name.size() + row.icon.size() + row.type.size() +
           size(row.parent_id) + size(row.slug);
}

// A thousand rows go through here: each is written straight to the answer's text.
void append_category(std::string& out, const CategoryRow& row) {
    // Keeps an absent value apart from an empty text: the first is written as null, the second as
    // "".
    const auto text_or_null = [&out](const std::optional<std::string>& v) {
        if (v) {
            json::append_text(out, *v);
        } else {
            out += "null";
        }
    };
    // Member names are literals with their punctuation built in; values go through the append
    // helpers, which add the quotes and escapes. A changed name or an added member changes the
    // byte count in category_room.
    out += R"({"id":)";
    json::append_text(out, row.id);
    out += R"(,"name":)";
    json::append_text(out, row.name);
    out += R"(,"icon":)";
    json::append_text(out, row.icon);
    out += R"(,"sortOrder":)";
    json::append_integer(out, row.sort_order);
    out += R"(,"type":)";
    json::append_text(out, row.type);
    out += R"(,"parentId":)";
    text_or_null(row.parent_id);
    out += R"(,"level":)";
    json::append_integer(out, row.level);
    out += R"(,"slug":)";
    text_or_null(row.slug);
    out += '}';
}

struct RecentRow {
    std::string id;
    std::string uid;
    std::optional<std::string> website_id;
    std::string url;
    std::string name;
    std::string icon;
    std::optional<std::string> category;
    std::string last_opened_at;
    // Kept as raw JSON because the count may arrive as a number or as text; open_count_of settles
    // it. A null counts as 1.
    nlohmann::json open_count;

    static constexpr auto schema() {
        using R = RecentRow;
        return record::Schema{
            "RawRow",
            required("id", &R::id),
            required("uid", &R::uid),
            optional("website_id", &R::website_id),
            required("url", &R::url),
            defaulted("name", &R::name),
            defaulted("icon", &R::icon),
            optional("category", &R::category),
            required("last_opened_at", &R::last_opened_at),
            defaulted("open_count", &R::open_count),
        };
    }
};

// An integer keeps its low 32 bits; a decimal text of a 32-bit integer counts; anything else is 1.
std::int32_t open_count_of(const nlohmann::json& v) {
    // The library's is_number_integer is also true for unsigned values, hence the second test.
    // Going through uint32_t keeps the low 32 bits: -4294967295 gives 1.
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v.get<std::int64_t>()));
    }
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        // Up to the signed 64-bit maximum the low 32 bits are kept, so 4294967301 gives 5. A
        // larger value gives 1.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(u));
        return 1;
    }
    if (v.is_string()) {
        std::string_view s = v.get_ref<const std::string&>();
        // One optional sign, then digits only.
        if (s.starts_with('+')) {
            // std::from_chars takes a minus sign but not a plus, so the plus is removed by hand.
            // Without the next test "+-5" would then be read as -5.
            s.remove_prefix(1);
            if (s.starts_with('-')) return 1;
        }
        std::int32_t out = 0;
        // The whole text must be used up and fit: "-7" gives -7, while "12a", "3000000000" and a
        // lone "+" fall through to 1.
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        if (!s.empty() && ec == std::errc() && end == s.data() + s.size()) return out;
    }
    return 1;
}

// Writes the row under the page's names; an absent website id or category stays in the item as
// null.
OrderedJson recent_item(const RecentRow& row) {
    const auto or_null = [](const std::optional<std::string>& v) {
        return v ? OrderedJson(*v) : OrderedJson(nullptr);
    };
    OrderedJson item = OrderedJson::object();
    item["id"] = row.id;
    item["uid"] = row.uid;
    item["websiteId"] = or_null(row.website_id);
    item["url"] = row.url;
    item["name"] = row.name;
    item["icon"] = row.icon;
    item["category"] = or_null(row.category);
    item["lastOpenedAt"] = row.last_opened_at;
    item["openCount"] = open_count_of(row.open_count);
    return item;
}

// The `website` argument, read by the record's rules; its faults are argument errors.
Result<cloud::BookmarkWebsiteInput> read_website(const ArgReader& args) {
    const nlohmann::json raw = ZTRY(args.required_object("website", "struct BookmarkWebsiteInput"));
    auto website = record::read<cloud::BookmarkWebsiteInput>(raw);
    // The record's own error is wrapped so that it names the `website` argument.
    if (!website.ok()) return args.fail("website", website.error());
    return website.take();
}

// {uid, website} to `function`, the reply written back as the page reads it.
template <class Reply>
Result<std::string> forward_site(const InvokeCall& call, std::string_view command,
                                 std::string_view function) {
    // `command` names the caller in argument errors, while `function` is what the cloud is asked
    // to run. The website is read before the uid is checked, so a malformed site is reported
    // first.
    const auto args = args_of(call, command);
    const std::string uid = ZTRY(args.required_text("uid"));
    const auto website = ZTRY(read_website(args));
    ZTRY(auth::check_page_uid(uid));

    OrderedJson body = OrderedJson::object();
    body["uid"] = uid;
    // Written from the record rather than copied from the raw argument, so the body carries the
    // site in the record's shape.
    body["website"] = record::write(website);
    const auto reply = ZTRY(cloud::call_cloud_function<Reply>(function, body));
    return json::compact(record::write(reply));
}

}  // namespace

Result<std::string> list_website_categories(const InvokeCall& /*call*/) {
    // The pages stay where they were read, and the answer is written once into room reserved for
    // it: grown row by row, its text would be copied again at every growth.
    std::vector<std::vector<CategoryRow>> pages;
    // Points into the rows held by `pages`. Moving a vector hands over its buffer, so these
    // pointers survive both the move into `pages` and the growth of `pages`; the inner vectors
    // must not be changed afterwards.
    std::vector<const CategoryRow*> kept;
    std::unordered_set<std::string_view> seen;  // views of the kept rows' ids
    // Covers the 12 bytes of the opening {"items":[ and the closing ]}.
    std::size_t room = 16;
    for (int offset = 0; offset <= kLastCategoryOffset; offset += kCategoryPage) {
        // Ending the order with id settles ties between rows of equal level and sort order,
        // without which rows could shift between pages from one request to the next. A failed page
        // fails the whole command; no partial list is returned.
        auto page = ZTRY(cloud::rest_get<CategoryRow>(
            "website_categories", {{"select", "id,parent_id,level,name,slug,type,icon,sort_order"},
                                   {"audit_status", "eq.approved"},
                                   {"order", "level.asc,sort_order.asc,id.asc"},
                                   {"limit", std::to_string(kCategoryPage)},
                                   {"offset", std::to_string(offset)}}));
        bool added = false;
        for (const CategoryRow& row : page) {
            // A row can turn up on two pages if the table changes between requests; the first copy
            // is kept.
            if (!seen.insert(row.id).second) continue;
            kept.push_back(&row);
            room += category_room(row);
            added = true;
        }
        pages.push_back(std::move(page));  // the rows keep their places
        // Stops at a page that brings nothing new, whether empty or all repeats. A short page does
        // not stop it: 450 rows take four requests, the last of them empty.
        if (!added) break;
    }
    std::string out;
    out.reserve(room);
    out += R"({"items":[)";
    for (const CategoryRow* row : kept) {
        // Only the first row follows the '['; every later one follows a '}' and needs a comma.
        if (out.back() != '[') out += ',';
        append_category(out, *row);
    }
    out += "]}";
    return out;
}

Result<std::string> list_website_recents(const InvokeCall& call) {
    const auto args = args_of(call, "list_website_recents");
    const std::string uid_arg = ZTRY(args.required_text("uid"));
    const auto max_count = ZTRY(args.optional_i32("maxCount"));

    const std::string uid(text::trim(uid_arg));
    // A blank uid gets an empty list, not an error, with no uid check and no request.
    if (uid.empty()) return std::string(R"({"items":[]})");
    ZTRY(auth::check_page_uid(uid));
    // Absent gives 20; 0 becomes 1 and 500 becomes 100.
    const std::int32_t count = max_count ? std::clamp(*max_count, 1, 100) : 20;

    auto rows = cloud::rest_get<RecentRow>(
        "website_recents",
        {{"select", "id,uid,website_id,url,name,icon,category,last_opened_at,open_count"},
         {"uid", "eq." + uid},
         {"order", "last_opened_at.desc"},
         {"limit", std::to_string(count)}});
    // Tested by hand instead of with ZTRY so that the failure is logged with its uid before it is
    // returned.
    if (!rows.ok()) {
        logf("[list_website_recents] rest_get 失败 uid={}: {}", uid, rows.error());
        return rows.take_error();
    }
    OrderedJson items = OrderedJson::array();
    for (const RecentRow& row : rows.value()) items.push_back(recent_item(row));
    // Must come before the return below, which moves `items` away and would leave its size wrong.
    logf("[list_website_recents] ok uid={} max_count={} rows={}", uid, count, items.size());
    return json::compact(OrderedJson{{"items", std::move(items)}});
}

// Differs from toggle_bookmark only in the names passed on and the reply record.
Result<std::string> upsert_website_recent(const InvokeCall& call) {
    return forward_site<cloud::UpsertWebsiteRecentResult>(call, "upsert_website_recent",
                                                          "upsertWebsiteRecent");
}

Result<std::string> get_bookmarks(const InvokeCall& call) {
    const auto args = args_of(call, "get_bookmarks");
    const std::string uid = ZTRY(args.required_text("uid"));
    ZTRY(auth::check_page_uid(uid));

    const auto reply = ZTRY(cloud::call_cloud_function<cloud::GetBookmarksResult>(
        "getBookmarks", OrderedJson{{"uid", uid}}));
    return json::compact(record::write(reply));
}

Result<std::string> toggle_bookmark(const InvokeCall& call) {
    return forward_site<cloud::ToggleBookmarkResult>(call, "toggle_bookmark", "toggleBookmark");
}

}  // namespace zemlo::commands
