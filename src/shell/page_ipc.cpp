/*
 * Turns the JSON text a page posts into a Message, and builds the script text that carries answers
 * and events back. read_message parses strictly, then checks key, id and the remaining fields in
 * that order. Until key and id are accepted it returns a default Message, whose kind is Foreign; a
 * later fault gives an Invalid one that carries the id. Text the strict parser refuses gets a
 * second, tolerant pass that recovers key and id alone. No state is kept between calls.
 */
#include "shell/page_ipc.h"

#include <cstdint>
#include <optional>

#include <fmt/format.h>

#include "core/json.h"

namespace zemlo::shell::page_ipc {
namespace {

// Compares without stopping at the first difference, so timing tells nothing about the key.
bool same_key(std::string_view a, std::string_view b) {
    // The loop indexes both views with one counter, so equal lengths must be settled first.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // A differing bit stays set in `diff` once found: 'a' ^ 'c' is 0x61 ^ 0x63 = 2, so the result
    // is non-zero.
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// A JavaScript string literal of `text` (JSON string syntax; invalid UTF-8 becomes U+FFFD).
std::string js_string(std::string_view text) {
    return json::compact(nlohmann::json(std::string(text)));
}

// Reads only the top-level `key` and `id` of a message the strict reader refused, as far as the
// text gets before its fault: the bridge writes them first, so a call whose arguments cannot be
// read can still be answered. Builds nothing, so no depth is too deep for it.
struct Envelope : nlohmann::json_sax<nlohmann::json> {
    // Objects and arrays open around the current value; 1 means directly inside the outermost one.
    std::size_t depth = 0;
    std::string member;  // the current top-level member name
    std::optional<std::string> bridge_key;
    std::optional<std::int64_t> id;
    // Set when `key` or `id` is taken a second time; read_message then drops the message instead
    // of choosing between the two.
    bool repeated = false;

    template <class T>
    void take(std::string_view name, std::optional<T>& slot, T value) {
        // In {"args":{"id":5}} the 5 arrives at depth 2 and is skipped.
        if (depth != 1 || member != name) return;
        repeated = repeated || slot.has_value();
        slot = std::move(value);
    }
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t v) override {
        take<std::int64_t>("id", id, v);
        return true;
    }
    bool number_unsigned(number_unsigned_t v) override {
        // A larger value does not fit the signed slot, so `id` stays empty and the message is
        // dropped.
        if (v <= static_cast<number_unsigned_t>(INT64_MAX))
            take<std::int64_t>("id", id, static_cast<std::int64_t>(v));
        return true;
    }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t& v) override {
        take<std::string>("key", bridge_key, v);
        return true;
    }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override {
        ++depth;
        member.clear();
        return true;
    }
    bool key(string_t& name) override {
        if (depth == 1) member = name;
        return true;
    }
    bool end_object() override {
        --depth;
        member.clear();
        return true;
    }
    bool start_array(std::size_t) override {
        // `member` may keep its name here: elements of a nested array arrive at depth 2 or deeper,
        // where take() ignores them.
        ++depth;
        return true;
    }
    bool end_array() override {
        --depth;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        // Ends the pass; slots filled before the fault keep their values.
        return false;
    }
};

Message invalid(std::int64_t id, std::string error) {
    Message m;
    m.kind = MessageKind::Invalid;
    m.id = id;
    m.error = std::move(error);
    return m;
}

}  // namespace

Message read_message(std::string_view text, std::string_view key) {
    auto parsed = json::parse_strict(text);
    if (!parsed.ok()) {
        Envelope envelope;
        (void)nlohmann::json::sax_parse(text, &envelope, nlohmann::json::input_format_t::json,
                                        false);
        // An empty `key` matches nothing, not even a message whose own key is empty.
        if (key.empty() || !envelope.bridge_key || envelope.repeated ||
            !same_key(*envelope.bridge_key, key) || !envelope.id || *envelope.id < 0)
            return {};
        return invalid(*envelope.id, fmt::format("invalid bridge message: {}", parsed.error()));
    }
    if (!parsed.value().is_object()) return {};
    const nlohmann::json& msg = parsed.value();

    const auto k = msg.find("key");
    if (key.empty() || k == msg.end() || !k->is_string() ||
        !same_key(k->get_ref<const std::string&>(), key))
        return {};
    // is_number_integer() also accepts unsigned values; 2^63 turns negative in the conversion and
    // is refused with the other negatives.
    const auto id_it = msg.find("id");
    if (id_it == msg.end() || !id_it->is_number_integer() || id_it->get<std::int64_t>() < 0)
        return {};
    const std::int64_t id = id_it->get<std::int64_t>();

    const auto cmd = msg.find("cmd");
    if (cmd == msg.end() || !cmd->is_string())
        return invalid(id, "invalid bridge message: `cmd` is not a string");

    Message m;
    m.kind = MessageKind::Call;
    m.id = id;
    m.command = cmd->get<std::string>();
    const auto args = msg.find("args");
    const auto bytes = msg.find("bytes");
    if (bytes != msg.end()) {
        if (args != msg.end())
            return invalid(id, "invalid bridge message: both `args` and `bytes`");
        if (!bytes->is_array())
            return invalid(id, "invalid bridge message: `bytes` is not a sequence");
        std::vector<std::uint8_t> raw;
        raw.reserve(bytes->size());
        for (const auto& b : *bytes) {
            // The range is checked before the cast, which would turn 256 into 0 and -1 into 255.
            if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255)
                return invalid(id, "invalid bridge message: `bytes` holds a value outside 0..255");
            raw.push_back(static_cast<std::uint8_t>(b.get<std::int64_t>()));
        }
        m.payload = std::move(raw);
    } else {
        // An explicit null in `args` is passed on as null; just a missing one becomes {}.
        m.payload = args == msg.end() ? nlohmann::json::object() : *args;
    }
    return m;
}

std::string resolve_script(std::int64_t id, bool ok, std::string_view payload) {
    // The `&&` makes the script do nothing in a page that has no bridge object.
    return fmt::format("window.__zemloIpc&&window.__zemloIpc.__resolve({},{},{})", id,
                       ok ? "true" : "false", js_string(payload));
}

// The payload is encoded twice, first as JSON text and then as a string literal, so the bridge
// receives text to parse.
std::string emit_script(std::string_view event, const nlohmann::json& payload) {
    return fmt::format("window.__zemloIpc&&window.__zemloIpc.__emit({},{})", js_string(event),
                       js_string(json::compact(payload)));
}

}  // namespace zemlo::shell::page_ipc
