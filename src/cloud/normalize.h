#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// How cloud commands tidy the page's arguments before sending them.
namespace zemlo::cloud {

// The trimmed text, or none when nothing is left (an identifying text that is blank is absent).
std::optional<std::string> trimmed_nonblank(const std::optional<std::string>& value);

// Full Unicode lower-casing: per-character mappings, U+0130 to "i̇" and a final capital sigma
// to "ς".
std::string unicode_lower(std::string_view text);

// "morning" or "evening" after trimming and lower-casing; anything else is dropped.
std::optional<std::string> edition_of(const std::optional<std::string>& value);

// Writes `key` only when there is a value.
template <class T>
void put_present(nlohmann::ordered_json& body, const char* key, const std::optional<T>& value) {
    if (value) body[key] = *value;
}

}  // namespace zemlo::cloud
