/*
 * Turns a command's payload into typed arguments. The constructor classifies the payload once,
 * lookup finds a key in it, and lookup_given also folds null into absent. The typed methods pass
 * what was found to a reader from core/json.h. A failed lookup or read goes through fail, which
 * puts the key and the command name in front of the cause.
 */
#include "core/args.h"

#include <fmt/format.h>

#include "core/json.h"

namespace zemlo {
namespace {

// Reads an optional argument with one of the typed readers of core/json.h.
template <class T, class Read>
Result<std::optional<T>> read_optional(const ArgReader& args, std::string_view key,
                                       const nlohmann::json* value, Read read) {
    // Absent is a success that holds an empty optional; only a value that is there and refused by
    // the reader is an error.
    if (value == nullptr) return std::optional<T>{};
    auto parsed = read(*value);
    if (!parsed.ok()) return args.fail(key, parsed.error());
    return std::optional<T>{parsed.take()};
}

}  // namespace

ArgReader::ArgReader(std::string_view command, const InvokePayload& payload) : command_(command) {
    // JSON that is not an object, such as an array, leaves both members at their defaults, so
    // lookups find nothing instead of failing. object_ points into the caller's payload and is no
    // copy.
    if (const auto* value = std::get_if<nlohmann::json>(&payload)) {
        if (value->is_object()) object_ = value;
    } else {
        bytes_ = true;
    }
}

Error ArgReader::fail(std::string_view key, std::string_view cause) const {
    return make_error(fmt::format("invalid args `{}` for command `{}`: {}", key, command_, cause));
}

Result<const nlohmann::json*> ArgReader::lookup(std::string_view key) const {
    // Tested before object_, which is null for a bytes payload too: in the other order the key
    // would pass as merely absent.
    if (bytes_) {
        return fail(
            key, fmt::format("command {} expected a value for key {} but the IPC call used a bytes "
                             "payload",
                             command_, key));
    }
    if (object_ == nullptr) return static_cast<const nlohmann::json*>(nullptr);
    const auto it = object_->find(key);
    if (it == object_->end()) return static_cast<const nlohmann::json*>(nullptr);
    return &*it;
}

Result<const nlohmann::json*> ArgReader::lookup_given(std::string_view key) const {
    const nlohmann::json* value = ZTRY(lookup(key));
    if (value != nullptr && value->is_null()) return static_cast<const nlohmann::json*>(nullptr);
    return value;
}

Result<std::string> ArgReader::required_text(std::string_view key) const {
    // Uses lookup, not lookup_given, so a null counts as present and is judged by read_text
    // instead of being reported as a missing key.
    const nlohmann::json* value = ZTRY(lookup(key));
    if (value == nullptr) {
        return fail(key, fmt::format("command {} missing required key {}", command_, key));
    }
    auto text = json::read_text(*value);
    if (!text.ok()) return fail(key, text.error());
    return text.take();
}

Result<std::optional<std::string>> ArgReader::optional_text(std::string_view key) const {
    return read_optional<std::string>(*this, key, ZTRY(lookup_given(key)), json::read_text);
}

Result<std::optional<std::vector<std::string>>> ArgReader::optional_text_list(
    std::string_view key) const {
    return read_optional<std::vector<std::string>>(*this, key, ZTRY(lookup_given(key)),
                                                   json::read_text_list);
}

Result<std::optional<nlohmann::json>> ArgReader::optional_json(std::string_view key) const {
    const nlohmann::json* value = ZTRY(lookup_given(key));
    if (value == nullptr) return std::optional<nlohmann::json>{};
    // Copies the value, so the result no longer depends on the payload's lifetime.
    return std::optional<nlohmann::json>{*value};
}

Result<std::optional<std::int32_t>> ArgReader::optional_i32(std::string_view key) const {
    return read_optional<std::int32_t>(*this, key, ZTRY(lookup_given(key)), json::read_i32);
}

Result<std::optional<std::int64_t>> ArgReader::optional_i64(std::string_view key) const {
    return read_optional<std::int64_t>(*this, key, ZTRY(lookup_given(key)), json::read_i64);
}

Result<std::optional<bool>> ArgReader::optional_bool(std::string_view key) const {
    return read_optional<bool>(*this, key, ZTRY(lookup_given(key)), json::read_bool);
}

Result<nlohmann::json> ArgReader::required_object(std::string_view key,
                                                  std::string_view expected) const {
    const nlohmann::json* value = ZTRY(lookup(key));
    if (value == nullptr) {
        return fail(key, fmt::format("command {} missing required key {}", command_, key));
    }
    // A null arrives here as a present value and ends as a type error, not as a missing key.
    if (!value->is_object()) return fail(key, json::invalid_type(*value, expected).text);
    return *value;
}

Result<std::optional<std::vector<nlohmann::json>>> ArgReader::optional_object_list(
    std::string_view key) const {
    return read_optional<std::vector<nlohmann::json>>(*this, key, ZTRY(lookup_given(key)),
                                                      json::read_object_list);
}

}  // namespace zemlo
