/*
 * Turns JSON text into nlohmann values under stricter rules than the library's, writes values back
 * as compact text, and reads single values as C++ types with uniform error wording. Strict parsing
 * feeds nlohmann's SAX events to a handler that builds the tree; the first pass is untracked, and
 * a refusal that needs a position causes a second pass through an iterator recording how far it
 * has read. The same iterator lets another handler find where the value at a member path ends. The
 * typed readers share one description of the found value, so type and range errors read alike.
 */
#include "core/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

#include <fmt/format.h>

#include "core/text.h"

namespace zemlo::json {
namespace {

using nlohmann::json;

// Input iterator over the text that records how far the parser has read, so that errors
// found by the builder (not by nlohmann's lexer) can still name a line and column.
struct TrackingIter {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* p;
    // Shared by all copies of the iterator, since the parser copies it freely; it must outlive
    // them. It points one past the last character consumed.
    const char** read_to;

    reference operator*() const { return *p; }
    TrackingIter& operator++() {
        *read_to = ++p;
        return *this;
    }
    TrackingIter operator++(int) {
        TrackingIter old = *this;
        ++*this;
        return old;
    }
    // Equality looks at the position alone; the end iterator carries the same `read_to` but is
    // never advanced.
    bool operator==(const TrackingIter& o) const { return p == o.p; }
    bool operator!=(const TrackingIter& o) const { return p != o.p; }
};

TextPosition position_at(std::string_view text, const char* read_to) {
    const auto read = static_cast<std::size_t>(read_to - text.data());
    TextPosition at;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < read && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++at.line;
            line_start = i + 1;
        }
    }
    at.column = read - line_start;
    return at;
}

// The value types a SAX handler of nlohmann's parser names.
struct SaxTypes {
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;
};

// Builds the value the way nlohmann's DOM parser does, plus the two refusals. Without `read_to`
// (nothing tracks how far the text is read) a refusal only notes that it needs a position.
class StrictBuilder : public SaxTypes {
public:
    // `read_to` may be null; otherwise it must be the mark that the parser's iterators advance
    // over this same `text`, or positions would be meaningless.
    StrictBuilder(std::string_view text, const char** read_to) : text_(text), read_to_(read_to) {}

    bool null() { return put(json(nullptr)) != nullptr; }
    bool boolean(bool v) { return put(json(v)) != nullptr; }
    bool number_integer(number_integer_t v) { return put(json(v)) != nullptr; }
    bool number_unsigned(number_unsigned_t v) { return put(json(v)) != nullptr; }
    bool number_float(number_float_t v, const string_t&) { return put(json(v)) != nullptr; }
    bool string(string_t& v) { return put(json(std::move(v))) != nullptr; }
    bool binary(binary_t& v) { return put(json::binary(std::move(v))) != nullptr; }

    bool start_object(std::size_t) { return open(json::object()); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t& name) {
        auto& members = open_.back()->get_ref<json::object_t&>();
        // try_emplace leaves `name` alone when the member exists, so the error can use it.
        auto [it, inserted] = members.try_emplace(std::move(name));
        if (!inserted) {
            fail_here(fmt::format("duplicate field `{}`", text::lossy_utf8(it->first)));
            return false;
        }
        member_ = &it->second;
        return true;
    }

    // Called by nlohmann for its own syntax errors, whose messages already carry a position. It is
    // not called after a handler method returns false, so a refusal's message is not overwritten.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        std::string_view what = e.what();
        // Drop nlohmann's "[json.exception.parse_error.101] " tag; the rest is the message.
        if (!what.empty() && what.front() == '[') {
            const auto end = what.find("] ");
            if (end != std::string_view::npos) what.remove_prefix(end + 2);
        }
        error_ = text::lossy_utf8(what);
        return false;
    }

    json& root() { return root_; }
    std::string& error() { return error_; }
    bool needs_position() const { return needs_position_; }

private:
    // Stores a value where the events say it belongs: as the root when nothing is open, at the end
    // of an open array, or in the slot key() left. Returns the stored value's address, which
    // open() keeps for containers.
    json* put(json&& v) {
        if (open_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        json& parent = *open_.back();
        if (parent.is_array()) {
            auto& items = parent.get_ref<json::array_t&>();
            items.push_back(std::move(v));
            return &items.back();
        }
        *member_ = std::move(v);
        // The parser reports a name before each member value, so `member_` was set by key() for
        // this very object.
        return member_;
    }

    // Checks depth before storing: with 128 containers open, the next one is refused. For 129
    // opening brackets in a row the error names column 129.
    bool open(json&& container) {
        if (open_.size() >= kMaxDepth) {
            fail_here("recursion limit exceeded");
            return false;
        }
        // Pointers stay valid: a container only grows while it is the innermost open one.
        open_.push_back(put(std::move(container)));
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    // Every caller returns false right after this, which makes the parser stop. In the untracked
    // pass `error_` stays empty and the flag asks parse_with() for another pass.
    void fail_here(std::string message) {
        if (read_to_ == nullptr) {
            needs_position_ = true;
            return;
        }
        const TextPosition at = position_at(text_, *read_to_);
        error_ = fmt::format("{} at line {} column {}", message, at.line, at.column);
    }

    std::string_view text_;
    const char** read_to_;
    json root_;
    // Open containers, outermost first, as pointers into `root_`. The builder must therefore not
    // be copied or moved while parsing.
    std::vector<json*> open_;
    // Slot for the value after the latest key(); meaningful only until that value is stored.
    json* member_ = nullptr;
    std::string error_;
    bool needs_position_ = false;
};

// A float as error texts show it: shortest round-trip digits, never an exponent, and ".0"
// when no decimal point shows.
std::string float_text(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    // The longest fixed notation of a double takes a few hundred characters, as for values near
    // 1e308 or 5e-324, so 400 are enough.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string out(buf, res.ec == std::errc() ? res.ptr : buf);
    // Keeps floats distinguishable from integers in messages: 80 becomes "80.0", while 0.5 stays
    // as it is.
    if (out.find('.') == std::string::npos) out += ".0";
    return out;
}

// Debug-style quoting of a string value.
std::string debug_quoted(std::string_view raw) {
    const std::string s = text::lossy_utf8(raw);
    std::string out = "\"";
    for (const char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(c));
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

// For a value of the right kind but out of range, as in "invalid value: integer `3000000000`,
// expected i32"; invalid_type() covers the wrong kind.
Error invalid_value(const nlohmann::json& found, std::string_view expected) {
    return make_error(
        fmt::format("invalid value: {}, expected {}", describe_found(found), expected));
}

}  // namespace

namespace {

// `read_to` tracks how far the parser reads, for the refusals' positions; nullptr reads faster.
Result<nlohmann::json> parse_with(std::string_view text, const char** read_to) {
    StrictBuilder builder(text, read_to);
    try {
        const bool parsed = [&] {
            if (read_to == nullptr) {
                return json::sax_parse(text.data(), text.data() + text.size(), &builder);
            }
            const TrackingIter first{text.data(), read_to};
            const TrackingIter last{text.data() + text.size(), read_to};
            return json::sax_parse(first, last, &builder);
        }();
        if (!parsed) {
            if (builder.needs_position()) {
                const char* at = text.data();
                return parse_with(text, &at);
            }
            if (builder.error().empty()) return make_error("invalid JSON");
            return make_error(std::move(builder.error()));
        }
    } catch (const std::exception& e) {
        // Exceptions thrown while building, such as a failed allocation, become an ordinary error
        // result instead of leaving this function.
        return make_error(text::lossy_utf8(e.what()));
    }
    return std::move(builder.root());
}

}  // namespace

Result<nlohmann::json> parse_strict(std::string_view text) {
    // A refusal is rare: the text is read again, tracked, only to say where it happened.
    auto parsed = parse_with(text, nullptr);
    if (!parsed.ok()) return parsed;
    // Checked after parsing, so a syntax error found by the parser is reported in preference to
    // the NUL.
    if (auto refused = refuse_nul(text)) return std::move(*refused);
    return parsed;
}

std::optional<Error> refuse_nul(std::string_view text) {
    // Whatever the NUL stands in means the value did not end there.
    const auto nul = text.find('\0');
    if (nul == std::string_view::npos) return std::nullopt;
    // The position includes the NUL itself: for a digit followed by a NUL, the index is 1, two
    // characters count as read, and the error names column 2.
    const TextPosition at = position_at(text, text.data() + nul + 1);
    return make_error(fmt::format("trailing characters at line {} column {}", at.line, at.column));
}

namespace {

// Follows the SAX events to the end of the value at one member path and stops there.
class ValueEndFinder : public SaxTypes {
public:
    ValueEndFinder(std::span<const std::string_view> path, const char** read_to)
        : path_(path), read_to_(read_to) {}

    bool null() { return value_done(); }
    bool boolean(bool) { return value_done(); }
    bool number_integer(number_integer_t) { return value_done(); }
    bool number_unsigned(number_unsigned_t) { return value_done(); }
    bool number_float(number_float_t, const string_t&) { return value_done(); }
    bool string(string_t&) { return value_done(); }
    bool binary(binary_t&) { return value_done(); }
    bool start_object(std::size_t) {
        open_.push_back({true, {}});
        return true;
    }
    bool start_array(std::size_t) {
        open_.push_back({false, {}});
        return true;
    }
    bool end_object() { return end_container(); }
    bool end_array() { return end_container(); }
    bool key(string_t& name) {
        // Overwrites the previous sibling's name, so each open object holds the name of the member
        // now being read.
        open_.back().key = std::move(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

    const char* found() const { return found_; }

private:
    struct Open {
        bool object;
        std::string key;
    };

    // The container is popped first, because its end counts as a value ending in its parent, under
    // the parent's current key.
    bool end_container() {
        open_.pop_back();
        return value_done();
    }

    // A value just ended inside the containers still open.
    bool value_done() {
        if (open_.size() != path_.size()) return true;
        for (std::size_t i = 0; i < open_.size(); ++i) {
            if (!open_[i].object || open_[i].key != path_[i]) return true;
        }
        found_ = *read_to_;
        return false;  // found: stop reading
    }

    std::span<const std::string_view> path_;
    const char** read_to_;
    std::vector<Open> open_;
    // Stays null when the text ends or fails to parse before a match.
    const char* found_ = nullptr;
};

}  // namespace

// The parser's result is ignored, since a match also stops it with false; found() tells the cases
// apart. Text after the match is not examined, so this does not validate the whole document.
std::optional<TextPosition> value_end(std::string_view text,
                                      std::span<const std::string_view> path) {
    const char* read_to = text.data();
    ValueEndFinder finder(path, &read_to);
    try {
        const TrackingIter first{text.data(), &read_to};
        const TrackingIter last{text.data() + text.size(), &read_to};
        (void)json::sax_parse(first, last, &finder);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (finder.found() == nullptr) return std::nullopt;
    return position_at(text, finder.found());
}

std::string compact(const nlohmann::json& value) {
    try {
        // An indent of -1 gives a single line, false leaves non-ASCII characters unescaped, and
        // the replace handler avoids the exception that dump() throws by default on invalid UTF-8.
        return value.dump(-1, ' ', false, json::error_handler_t::replace);
    } catch (const json::exception&) {
        return "null";  // unreachable with the replace handler; kept so that writing never throws
    }
}

std::string compact(const nlohmann::ordered_json& value) {
    try {
        return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    } catch (const nlohmann::ordered_json::exception&) {
        return "null";
    }
}

// The quick path must agree byte for byte with compact(). A text such as say "hi" holds quotes, so
// it takes the slower path and gets its backslashes there.
void append_text(std::string& out, std::string_view text) {
    // What needs no escape and is valid UTF-8 is written as it is; the rest as nlohmann writes it.
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\';
    });
    if (plain && text::is_valid_utf8(text)) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    out += compact(nlohmann::ordered_json(std::string(text)));
}

void append_bool(std::string& out, bool value) {
    out += value ? "true" : "false";
}

void append_integer(std::string& out, std::int64_t value) {
    // The longest value, -9223372036854775808, has 20 characters, so to_chars cannot run out of
    // room and its error code needs no check.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

// Goes through nlohmann's writer so that the digits match compact(): 80 is written as 80.0, and
// NaN or infinity as null.
void append_float(std::string& out, double value) {
    out += compact(nlohmann::ordered_json(value));
}

// Sorts in place, children before their parent, so nested values are already in order when their
// members are moved. Scalars are left alone. Recursion goes as deep as the value does.
void sort_members(nlohmann::ordered_json& value) {
    if (value.is_array()) {
        for (auto& item : value.get_ref<nlohmann::ordered_json::array_t&>()) sort_members(item);
        return;
    }
    if (!value.is_object()) return;
    auto& members = value.get_ref<nlohmann::ordered_json::object_t&>();
    for (auto& member : members) sort_members(member.second);
    const auto before = [](const auto& a, const auto& b) { return a.first < b.first; };
    // True when a pair is not strictly ascending. Equal neighbours count too, so an object with a
    // repeated name takes the rebuilding path below, while one already in order returns without
    // allocating.
    const auto strictly = [&](const auto& a, const auto& b) { return !before(a, b); };
    if (std::adjacent_find(members.begin(), members.end(), strictly) == members.end()) return;

    // Names are const inside the container, so the members move into a new one in order.
    using Member = nlohmann::ordered_json::object_t::value_type;
    std::vector<Member*> order;
    order.reserve(members.size());
    for (auto& member : members) order.push_back(&member);
    // Stability keeps repeated names in their original order, which lets the loop below keep the
    // first and drop the rest.
    std::stable_sort(order.begin(), order.end(),
                     [](const Member* a, const Member* b) { return a->first < b->first; });
    nlohmann::ordered_json::object_t sorted;
    sorted.reserve(members.size());
    for (Member* member : order) {
        // Comparing with the last kept member is enough, because sorting put equal names side by
        // side.
        if (!sorted.empty() && sorted.back().first == member->first) continue;
        // Appends straight to the underlying vector; ordered_map's own emplace would search all
        // earlier members for the name each time. The name is copied and the value moved.
        sorted.Container::emplace_back(member->first, std::move(member->second));
    }
    // The pointers in `order` refer to the old members, so these may be replaced only after the
    // loop.
    members = std::move(sorted);
}

// Strings appear quoted and escaped in full, whatever their length, while arrays and objects are
// named by kind without their contents.
std::string describe_found(const nlohmann::json& value) {
    switch (value.type()) {
        case json::value_t::null:
        case json::value_t::discarded:
            return "null";
        case json::value_t::boolean:
            return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case json::value_t::number_integer:
            return fmt::format("integer `{}`", value.get<std::int64_t>());
        case json::value_t::number_unsigned:
            return fmt::format("integer `{}`", value.get<std::uint64_t>());
        case json::value_t::number_float:
            return fmt::format("floating point `{}`", float_text(value.get<double>()));
        case json::value_t::string:
            return "string " + debug_quoted(value.get_ref<const std::string&>());
        case json::value_t::array:
            return "sequence";
        case json::value_t::object:
            return "map";
        case json::value_t::binary:
            return "byte array";
    }
    return "null";
}

Error invalid_type(const nlohmann::json& found, std::string_view expected) {
    return make_error(
        fmt::format("invalid type: {}, expected {}", describe_found(found), expected));
}

Result<std::string> read_text(const nlohmann::json& value) {
    if (!value.is_string()) return invalid_type(value, kExpectText);
    return value.get<std::string>();
}

Result<bool> read_bool(const nlohmann::json& value) {
    if (!value.is_boolean()) return invalid_type(value, kExpectBool);
    return value.get<bool>();
}

// Accepts -2147483648 to 2147483647. A float is a type error even when whole, such as 1.0.
Result<std::int32_t> read_i32(const nlohmann::json& value) {
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    // Must come before the signed test, since nlohmann's is_number_integer() is true for unsigned
    // values as well. Read as signed, 18446744073709551615 would become -1 and pass the range
    // check.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(hi)) return invalid_value(value, kExpectI32);
        return static_cast<std::int32_t>(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v < lo || v > hi) return invalid_value(value, kExpectI32);
        return static_cast<std::int32_t>(v);
    }
    return invalid_type(value, kExpectI32);
}

// Only the unsigned kind can be out of range, from 9223372036854775808 up; the signed kind is
// already stored in 64 bits.
Result<std::int64_t> read_i64(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return invalid_value(value, kExpectI64);
        }
        return static_cast<std::int64_t>(v);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return invalid_type(value, kExpectI64);
}

Result<double> read_f64(const nlohmann::json& value) {
    if (!value.is_number()) return invalid_type(value, kExpectF64);
    // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
    return value.get<double>();
}

Result<std::vector<std::string>> read_text_list(const nlohmann::json& value) {
    if (!value.is_array()) return invalid_type(value, kExpectList);
    std::vector<std::string> out;
    out.reserve(value.size());
    for (const auto& item : value) {
        // The error describes the first offending element, not the list: ["a", 5] gives "invalid
        // type: integer `5`, expected a string". An empty array gives an empty list.
        if (!item.is_string()) return invalid_type(item, kExpectText);
        out.push_back(item.get<std::string>());
    }
    return out;
}

// Checks every element before copying any, so a list with one bad element costs no copies; the
// returned objects are independent of `value`.
Result<std::vector<nlohmann::json>> read_object_list(const nlohmann::json& value) {
    if (!value.is_array()) return invalid_type(value, kExpectList);
    for (const auto& item : value) {
        if (!item.is_object()) return invalid_type(item, kExpectMap);
    }
    return value.get<std::vector<nlohmann::json>>();
}

}  // namespace zemlo::json
