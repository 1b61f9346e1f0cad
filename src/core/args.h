#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace zemlo {

// What the page sent with a command: its argument object, or a raw-bytes payload.
using InvokePayload = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

// Reads a command's arguments one key at a time, in the order the command calls it; the
// command stops at the first failure, so the error names the first bad key in that order.
// Keys are matched by exact name; keys nobody reads are ignored. For every optional kind an
// absent key and JSON null both mean "not given". A JSON payload that is not an object has
// no keys at all.
//
// Errors read "invalid args `{key}` for command `{command}`: {cause}".
// `command` and `payload` must outlive the reader.
class ArgReader {
public:
    ArgReader(std::string_view command, const InvokePayload& payload);

    [[nodiscard]] Result<std::string> required_text(std::string_view key) const;
    [[nodiscard]] Result<std::optional<std::string>> optional_text(std::string_view key) const;
    [[nodiscard]] Result<std::optional<std::vector<std::string>>> optional_text_list(
        std::string_view key) const;
    // Any JSON value, unchanged.
    [[nodiscard]] Result<std::optional<nlohmann::json>> optional_json(std::string_view key) const;
    [[nodiscard]] Result<std::optional<std::int32_t>> optional_i32(std::string_view key) const;
    [[nodiscard]] Result<std::optional<std::int64_t>> optional_i64(std::string_view key) const;
    [[nodiscard]] Result<std::optional<bool>> optional_bool(std::string_view key) const;
    // A JSON object; the command reads its fields with RecordReader and reports their
    // failures through fail(key, ...). `expected` names it in a type error.
    [[nodiscard]] Result<nlohmann::json> required_object(std::string_view key,
                                                         std::string_view expected = "a map") const;
    // An array of JSON objects.
    [[nodiscard]] Result<std::optional<std::vector<nlohmann::json>>> optional_object_list(
        std::string_view key) const;

    // The argument error for `key` with the given cause (for failures found by the command
    // while reading inside an argument, such as a record's field).
    [[nodiscard]] Error fail(std::string_view key, std::string_view cause) const;

private:
    // The key's value, nullptr when absent; fails only for a bytes payload.
    [[nodiscard]] Result<const nlohmann::json*> lookup(std::string_view key) const;
    // lookup(), with JSON null folded into "absent".
    [[nodiscard]] Result<const nlohmann::json*> lookup_given(std::string_view key) const;

    std::string_view command_;
    const nlohmann::json* object_ = nullptr;
    bool bytes_ = false;
};

}  // namespace zemlo
