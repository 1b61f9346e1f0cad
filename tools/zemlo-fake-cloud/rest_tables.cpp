/*
 * Answers read-only table queries over HTTP from rows held in memory, with errors shaped as code,
 * details, hint and message. A request passes the method, credential and schema checks, then its
 * query string is parsed in full against the table's known columns before rows are filtered,
 * sorted, cut to a page and projected. Rows change through update, which replace and the "rows"
 * control use too. Queries and changes take the same mutex, so a reply reflects one state of the
 * table.
 */
#include "rest_tables.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "functions_news.h"

namespace zemlo::fake_cloud {
namespace {

using nlohmann::ordered_json;
using test::HttpReply;
using test::HttpRequest;

constexpr std::string_view kPrefix = "/v1/rdb/rest/";

const char* const kCategoryColumns[] = {"id",   "parent_id", "level",      "name",        "slug",
                                        "type", "icon",      "sort_order", "audit_status"};
const char* const kRecentColumns[] = {"id",   "uid",      "website_id",     "url",       "name",
                                      "icon", "category", "last_opened_at", "open_count"};

// Absent details become an explicit JSON null, so the body has the same four members whatever the
// error.
HttpReply pg_error(int status, std::string_view code, std::string message,
                   std::optional<std::string> details = std::nullopt) {
    ordered_json body{{"code", code},
                      {"details", details ? ordered_json(*details) : ordered_json(nullptr)},
                      {"hint", nullptr},
                      {"message", std::move(message)}};
    return HttpReply::json(status, body.dump());
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes "+" and %XX, so "a%20b+c" gives "a b c". A "%" without two hex digits after it is kept
// as it stands: "5%" stays "5%".
std::string form_decode(std::string_view raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '+') {
            out.push_back(' ');
        } else if (raw[i] == '%' && i + 2 < raw.size() && hex_value(raw[i + 1]) >= 0 &&
                   hex_value(raw[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_value(raw[i + 1]) * 16 + hex_value(raw[i + 2])));
            i += 2;
        } else {
            out.push_back(raw[i]);
        }
    }
    return out;
}

// Keeps the order and the repeats of the parameters. Splitting happens before decoding, so an
// encoded "%26" or "%3D" inside a value does not cut it. A key without "=" gets an empty value,
// and empty pieces, as in "a=1&&b=2", are dropped.
std::vector<std::pair<std::string, std::string>> query_pairs(const std::string& target) {
    std::vector<std::pair<std::string, std::string>> out;
    const auto q = target.find('?');
    if (q == std::string::npos) return out;
    std::string_view query = std::string_view(target).substr(q + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) continue;
        const auto eq = pair.find('=');
        out.emplace_back(form_decode(pair.substr(0, eq)), eq == std::string_view::npos
                                                              ? std::string()
                                                              : form_decode(pair.substr(eq + 1)));
    }
    return out;
}

// Keeps empty pieces: "a,,b" gives three strings, and an empty text gives one empty string, not an
// empty list.
std::vector<std::string> split(std::string_view text, char sep) {
    std::vector<std::string> out;
    while (true) {
        const auto at = text.find(sep);
        out.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos) return out;
        text.remove_prefix(at + 1);
    }
}

// The column's value as a filter compares it.
std::optional<std::string> as_text(const ordered_json& v) {
    // No text equals nullopt, so a filter "eq.null" does not match a JSON null, only the string
    // "null".
    if (v.is_null()) return std::nullopt;
    if (v.is_string()) return v.get<std::string>();
    // Numbers and booleans compare by their JSON form: 3 matches "eq.3" and true matches
    // "eq.true".
    return v.dump();
}

// Orders two values of one column; null sorts above everything.
int compare(const ordered_json& a, const ordered_json& b) {
    if (a.is_null() || b.is_null()) return a.is_null() == b.is_null() ? 0 : (a.is_null() ? 1 : -1);
    // Compared as text, 10 would sort before 9. Going through double means that integers beyond
    // 2^53 may compare as equal.
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>();
        const double y = b.get<double>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Two strings compare by bytes, without regard to locale; values of other or mixed types
    // compare by their JSON text.
    const std::string x = as_text(a).value_or("");
    const std::string y = as_text(b).value_or("");
    return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
}

// Takes digits only and the whole text: "10" passes, while "-1", "10x", an empty text and a number
// too large for size_t are refused.
bool parse_count(const std::string& text, std::size_t& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// A null parent marks a top-level row and must be turned into a JSON null here, because a string
// cannot be built from a null pointer.
ordered_json category(const char* id, const char* parent, int level, const char* name, int sort,
                      const char* type, const char* status = "approved") {
    return {{"id", id},
            {"parent_id", parent == nullptr ? ordered_json(nullptr) : ordered_json(parent)},
            {"level", level},
            {"name", name},
            {"slug", id},
            {"type", type},
            {"icon", level == 1 ? "🧭" : ""},
            {"sort_order", sort},
            {"audit_status", status}};
}

// The pending and rejected rows are served like the others, since get does not look at
// audit_status by itself; a query leaves them out with "audit_status=eq.approved".
std::vector<ordered_json> seed_categories() {
    return {
        category("dev", nullptr, 1, "开发", 1, "professional"),
        category("life", nullptr, 1, "生活", 2, "service"),
        category("infra", nullptr, 1, "基础设施", 3, "infrastructure"),
        category("dev__docs", "dev", 2, "文档", 1, "professional"),
        category("dev__tools", "dev", 2, "工具", 2, "professional"),
        category("life__travel", "life", 2, "出行", 1, "service"),
        category("dev__docs__lang", "dev__docs", 3, "语言参考", 1, "professional"),
        category("dev__docs__api", "dev__docs", 3, "接口文档", 2, "professional"),
        category("life__draft", "life", 2, "待审核分类", 3, "service", "pending"),
        category("dev__docs__old", "dev__docs", 3, "已驳回分类", 3, "professional", "rejected"),
    };
}

}  // namespace

// The columns are listed apart from the rows so that a table without rows, as website_recents is
// at first, still accepts queries that name them.
RestTables::RestTables() {
    Table& categories = tables_["website_categories"];
    categories.columns.insert(std::begin(kCategoryColumns), std::end(kCategoryColumns));
    categories.rows = seed_categories();
    tables_["website_recents"].columns.insert(std::begin(kRecentColumns), std::end(kRecentColumns));
}

// Runs the change under the lock, so a query cannot see it half done. A table not known before is
// created.
void RestTables::update(const std::string& table,
                        const std::function<void(std::vector<Row>&)>& change) {
    std::lock_guard lock(mu_);
    Table& t = tables_[table];
    change(t.rows);
    // Columns are only added, never removed: after the rows are replaced by an empty list, queries
    // naming the old columns still answer with an empty array instead of an error.
    for (const Row& row : t.rows)
        for (const auto& [key, value] : row.items()) t.columns.insert(key);
}

void RestTables::replace(const std::string& table, std::vector<Row> rows) {
    update(table, [&](std::vector<Row>& current) { current = std::move(rows); });
}

// Errors come out in a fixed order: method, credential, schema, table, then the first faulty query
// parameter.
HttpReply RestTables::get(const HttpRequest& request) {
    if (request.method != "GET") return pg_error(405, "PGRST117", "Unsupported HTTP method");
    // Only the start of the token is compared. "eyJ" is how the base64 form of a JSON object
    // opening with {" begins, as in a JWT.
    if (!request.header("Authorization").starts_with("Bearer eyJ"))
        return pg_error(401, "PGRST301", "No suitable key or wrong key type");
    if (request.has_header("Accept-Profile") && request.header("Accept-Profile") != "public")
        return pg_error(406, "PGRST106", "Invalid schema: " + request.header("Accept-Profile"),
                        std::string("Only the following schemas are exposed: public"));

    // The path must begin with kPrefix, which holds because this is reached through the prefix
    // handler; substr would throw on a shorter path.
    const std::string name = form_decode(request.path().substr(kPrefix.size()));
    // Held until the reply is built, because `table` and the row pointers collected below refer
    // into tables_.
    std::lock_guard lock(mu_);
    const auto found = tables_.find(name);
    if (found == tables_.end()) {
        return pg_error(
            404, "PGRST205",
            fmt::format("Could not find the table 'public.{}' in the schema cache", name));
    }
    const Table& table = found->second;
    const auto unknown = [&](const std::string& column) {
        return pg_error(400, "42703", fmt::format("column {}.{} does not exist", name, column));
    };

    std::vector<std::string> select;
    std::vector<std::pair<std::string, std::string>> filters;
    std::vector<std::pair<std::string, bool>> order;  // column, descending
    std::optional<std::size_t> limit;
    std::size_t offset = 0;
    for (const auto& [key, value] : query_pairs(request.target)) {
        if (key == "select") {
            // "*" adds nothing to `select`, and an empty `select` later means whole rows.
            if (value == "*") continue;
            for (const std::string& column : split(value, ',')) {
                if (table.columns.count(column) == 0) return unknown(column);
                select.push_back(column);
            }
        } else if (key == "order") {
            for (const std::string& term : split(value, ',')) {
                // The direction is what follows the last dot: "level.desc" sorts by level
                // downwards, a bare "level" upwards, and "level.desc.nullslast" is refused because
                // "nullslast" is no direction.
                const auto dot = term.rfind('.');
                const std::string column = term.substr(0, dot);
                const std::string dir = dot == std::string::npos ? "asc" : term.substr(dot + 1);
                if (dir != "asc" && dir != "desc")
                    return pg_error(400, "PGRST100",
                                    fmt::format("\"failed to parse order ({})\"", value));
                if (table.columns.count(column) == 0) return unknown(column);
                order.emplace_back(column, dir == "desc");
            }
        } else if (key == "limit" || key == "offset") {
            std::size_t n = 0;
            if (!parse_count(value, n))
                return pg_error(400, "PGRST100", fmt::format("\"failed to parse {}\"", key));
            if (key == "limit")
                limit = n;
            else
                offset = n;
        } else {
            // Any other key is taken as a column to filter on. The column is checked before the
            // operator, so an unknown column is reported even when its operator is not served
            // either.
            if (table.columns.count(key) == 0) return unknown(key);
            if (!value.starts_with("eq."))
                return pg_error(400, "PGRST100",
                                fmt::format("\"failed to parse filter ({})\"", value),
                                std::string("only the eq operator is served here"));
            filters.emplace_back(key, value.substr(3));
        }
    }

    std::vector<const Row*> rows;
    for (const Row& row : table.rows) {
        // A row has to match all filters, two on the same column included. A row lacking the
        // column is dropped, just as one holding null is.
        const bool kept = std::all_of(filters.begin(), filters.end(), [&](const auto& f) {
            const auto it = row.find(f.first);
            return it != row.end() && as_text(*it) == f.second;
        });
        if (kept) rows.push_back(&row);
    }
    // For sorting and projection a missing member counts as null, so rows need not all carry the
    // same members.
    const auto value_of = [](const Row& row, const std::string& column) {
        const auto it = row.find(column);
        return it == row.end() ? ordered_json(nullptr) : *it;
    };
    // The first column that differs decides. Ties, and queries without an order, keep the table's
    // own row order. Descending flips the nulls too, so they come first.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row* a, const Row* b) {
        for (const auto& [column, descending] : order) {
            const int c = compare(value_of(*a, column), value_of(*b, column));
            if (c != 0) return descending ? c > 0 : c < 0;
        }
        return false;
    });

    ordered_json out = ordered_json::array();
    // With four rows, offset=1 and limit=2 give the second and third. limit=0 or an offset past
    // the end gives an empty array.
    for (std::size_t i = offset; i < rows.size() && (!limit || out.size() < *limit); ++i) {
        if (select.empty()) {
            out.push_back(*rows[i]);
            continue;
        }
        // Members follow the order of `select`, and a column the row lacks appears as null; a
        // whole row is sent as stored, without the missing member.
        ordered_json row = ordered_json::object();
        for (const std::string& column : select) row[column] = value_of(*rows[i], column);
        out.push_back(std::move(row));
    }
    return HttpReply::json(200, out.dump());
}

// Both handlers and the caller share one RestTables, so rows set through the control show up in
// the next query and the tables live as long as any of them.
std::shared_ptr<RestTables> add_rest_tables(FakeCloud& cloud) {
    auto tables = std::make_shared<RestTables>();
    cloud.add_prefix_handler(std::string(kPrefix),
                             [tables](const HttpRequest& r) { return tables->get(r); });
    cloud.add_control("rows", [tables](const HttpRequest& r) {
        if (r.method != "POST") return refused(405, "METHOD_NOT_ALLOWED", "use POST");
        // With exceptions off, malformed JSON parses to a discarded value, which is no object and
        // so ends in the 400 below.
        const auto body = ordered_json::parse(r.body, nullptr, false);
        if (!body.is_object() || !body.contains("table") || !body["table"].is_string() ||
            !body.contains("rows") || !body["rows"].is_array())
            return refused(400, "BAD_INPUT", "expected {table, rows}");
        // Rows are gathered first and swapped in at the end, so one bad row leaves the table as it
        // was.
        std::vector<ordered_json> rows;
        for (const auto& row : body["rows"]) {
            if (!row.is_object()) return refused(400, "BAD_INPUT", "rows are objects");
            rows.push_back(row);
        }
        tables->replace(body["table"].get<std::string>(), std::move(rows));
        return ok_reply({{"ok", true}});
    });
    return tables;
}

}  // namespace zemlo::fake_cloud
