/*
 * Turns JSON descriptions of canned HTTP replies into scripts and hands out the matching reply for
 * a method and path. parse_script checks one JSON value member by member and stops at the first
 * bad one, so a script reaches the book only when complete. ScriptBook keeps counted scripts,
 * which run out, apart from standing ones, which stay until replaced or cleared. One mutex guards
 * both lists, and take returns a copy of the reply, so callers hold nothing that points into the
 * book.
 */
#include "scripts.h"

#include <algorithm>
#include <chrono>

#include "core/text.h"
#include "net/headers.h"

namespace zemlo::fake_cloud {

namespace {

using nlohmann::json;

bool has_header(const test::HttpFields& fields, const std::string& lower_name) {
    return std::any_of(fields.begin(), fields.end(), [&](const auto& field) {
        return text::ascii_lower(field.first) == lower_name;
    });
}

// A missing or null member yields the fallback, which is not checked against the range. Both
// bounds are inclusive: with 100 to 999, a status of 999 passes and 1000 is an error. A number
// written as 200.0 is a float to the parser and is refused.
Result<long long> integer_member(const json& obj, const char* key, long long fallback,
                                 long long min, long long max) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return fallback;
    if (!it->is_number_integer()) return make_error(std::string(key) + " must be an integer");
    long long v = it->get<long long>();
    if (v < min || v > max) return make_error(std::string(key) + " is out of range");
    return v;
}

// The path is compared whole and case-sensitively, with no prefix or wildcard matching.
bool matches(const Script& s, const std::string& method, const std::string& path) {
    return s.path == path && (s.method.empty() || s.method == method);
}

}  // namespace

Result<Script> parse_script(const json& value) {
    if (!value.is_object()) return make_error("script must be a JSON object");
    Script script;

    auto path = value.find("path");
    if (path == value.end() || !path->is_string() || !path->get<std::string>().starts_with("/"))
        return make_error("path must be a text beginning with /");
    script.path = path->get<std::string>();

    if (auto method = value.find("method"); method != value.end() && !method->is_null()) {
        // HTTP methods and header names share the same token grammar, so the header name check
        // serves for both.
        if (!method->is_string() || !net::is_valid_header_name(method->get<std::string>()))
            return make_error("method must be a method name");
        script.method = method->get<std::string>();
    }

    script.reply.status = static_cast<int>(ZTRY(integer_member(value, "status", 200, 100, 999)));
    script.reply.delay =
        std::chrono::milliseconds(ZTRY(integer_member(value, "delayMs", 0, 0, 24LL * 3600 * 1000)));

    // A body of "hi" is sent as hi without quotes, while {"a":1} is sent as that JSON text.
    if (auto body = value.find("body"); body != value.end() && !body->is_null())
        script.reply.body = body->is_string() ? body->get<std::string>() : body->dump();

    if (auto headers = value.find("headers"); headers != value.end() && !headers->is_null()) {
        if (!headers->is_object()) return make_error("headers must be an object of texts");
        for (const auto& [name, v] : headers->items()) {
            if (!v.is_string() || !net::is_valid_header_name(name) ||
                !net::is_valid_header_value(v.get<std::string>()))
                return make_error("invalid header " + name);
            script.reply.headers.emplace_back(name, v.get<std::string>());
        }
    }
    // This runs after the script's own headers are read, so one named content-type in any letter
    // case suppresses the default.
    if (!has_header(script.reply.headers, "content-type"))
        script.reply.headers.emplace_back("Content-Type", "application/json");

    if (auto drop = value.find("drop"); drop != value.end() && !drop->is_null()) {
        if (!drop->is_boolean()) return make_error("drop must be true or false");
        if (drop->get<bool>()) script.reply.mode = test::ReplyMode::Drop;
    }

    // Absent or null must leave times empty, since that is what makes add treat the script as
    // standing. The lower bound of 1 matters to take, which counts down before comparing with
    // zero.
    if (value.contains("times") && !value["times"].is_null())
        script.times = static_cast<int>(ZTRY(integer_member(value, "times", 1, 1, 1'000'000)));
    return script;
}

void ScriptBook::add(Script script) {
    std::lock_guard lock(mu_);
    if (script.times) {
        counted_.push_back(std::move(script));
        return;
    }
    // Dropping the old entry first keeps at most one standing script for each pair of method and
    // path. A script for any method is a pair of its own and does not displace one for GET.
    std::erase_if(standing_, [&](const Script& s) {
        return s.path == script.path && s.method == script.method;
    });
    standing_.push_back(std::move(script));
}

void ScriptBook::clear() {
    std::lock_guard lock(mu_);
    counted_.clear();
    standing_.clear();
}

std::optional<test::HttpReply> ScriptBook::take(const std::string& method,
                                                const std::string& path) {
    std::lock_guard lock(mu_);
    for (auto it = counted_.begin(); it != counted_.end(); ++it) {
        if (!matches(*it, method, path)) continue;
        // The reply is copied before the erase below, which invalidates the iterator. With times
        // at 2, the first call leaves 1 and the second removes the script.
        test::HttpReply reply = it->reply;
        if (--*it->times == 0) counted_.erase(it);
        return reply;
    }
    // A script for this very method wins over one for any method.
    const Script* best = nullptr;
    // At most two entries can match, one for any method and one for this method. The condition
    // lets the specific one take over whichever was added first.
    for (const auto& s : standing_) {
        if (matches(s, method, path) && (!best || !s.method.empty())) best = &s;
    }
    if (best) return best->reply;
    return std::nullopt;
}

}  // namespace zemlo::fake_cloud
