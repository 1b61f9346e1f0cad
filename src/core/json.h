#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace zemlo::json {

// Nesting deeper than this is refused, so that writing, comparing or destroying a value
// received from outside can never exhaust the stack.
inline constexpr std::size_t kMaxDepth = 128;

// Parses one JSON text, refusing what nlohmann's own parser lets through: a member name
// given twice in one object (at any depth), nesting deeper than kMaxDepth. Invalid JSON,
// invalid UTF-8 and anything but white space after the value fail as well. Numbers keep
// nlohmann's kinds: integer, unsigned (above the signed 64-bit range) or float.
[[nodiscard]] Result<nlohmann::json> parse_strict(std::string_view text);

// nlohmann's parser takes a NUL byte for the end of the text and ignores what follows it. A NUL is
// never part of a JSON text: this is parse_strict's refusal of a text holding one, if it does.
std::optional<Error> refuse_nul(std::string_view text);

// A place in a JSON text as parse errors name it: 1-based line, and the characters read on that
// line up to and including the one meant.
struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 0;
};

// Where the value at `path` (member names from the root object down) ends in `text`; the root
// value's end for an empty path; nothing when the text holds no such member. For reporting where
// a value read from the text was refused.
std::optional<TextPosition> value_end(std::string_view text,
                                      std::span<const std::string_view> path);

// Compact text, UTF-8 kept as is; invalid UTF-8 inside strings becomes U+FFFD.
// `nlohmann::json` writes object members in byte order of their names (free-form maps),
// `nlohmann::ordered_json` in insertion order (records).
std::string compact(const nlohmann::json& value);
std::string compact(const nlohmann::ordered_json& value);

// Appends what compact() writes for a string holding `text`, a bool, an integer or a double,
// without building a value (records are written straight to text this way).
void append_text(std::string& out, std::string_view text);
void append_bool(std::string& out, bool value);
void append_integer(std::string& out, std::int64_t value);
void append_float(std::string& out, double value);

// Puts every object's members in ascending byte order of their names, at every depth, as
// `nlohmann::json` would hold them (of a name given twice, the first stays), without building
// the map.
void sort_members(nlohmann::ordered_json& value);

// What a type error says was found: "null", "boolean `true`", "integer `5`",
// "floating point `80.0`", "string \"abc\"", "sequence", "map".
std::string describe_found(const nlohmann::json& value);

// What the typed readers below say they expected.
inline constexpr std::string_view kExpectText = "a string";
inline constexpr std::string_view kExpectList = "a sequence";
inline constexpr std::string_view kExpectBool = "a boolean";
inline constexpr std::string_view kExpectI32 = "i32";
inline constexpr std::string_view kExpectI64 = "i64";
inline constexpr std::string_view kExpectF64 = "f64";
inline constexpr std::string_view kExpectMap = "a map";

// "invalid type: {found}, expected {expected}".
Error invalid_type(const nlohmann::json& found, std::string_view expected);

// Typed reads of one value; null is a type error here (callers decide what null means).
[[nodiscard]] Result<std::string> read_text(const nlohmann::json& value);
[[nodiscard]] Result<bool> read_bool(const nlohmann::json& value);
[[nodiscard]] Result<std::int32_t> read_i32(const nlohmann::json& value);
[[nodiscard]] Result<std::int64_t> read_i64(const nlohmann::json& value);
// Any JSON number, integers converted.
[[nodiscard]] Result<double> read_f64(const nlohmann::json& value);
// An array whose every element is a string.
[[nodiscard]] Result<std::vector<std::string>> read_text_list(const nlohmann::json& value);
// An array whose every element is an object.
[[nodiscard]] Result<std::vector<nlohmann::json>> read_object_list(const nlohmann::json& value);

}  // namespace zemlo::json
