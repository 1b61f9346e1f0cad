#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace zemlo::cloud {

struct ParsedReply {
    nlohmann::json value;
    // "duplicate field `x` at line L column C" when an object of the text names a member twice.
    std::optional<std::string> duplicate;
};

// Parses a reply body. A text that is valid JSON but names a member twice still parses (the last
// member counts, as for any JSON object read into a map) with the duplicate noted, so that the
// typed reading, not the JSON check, refuses it. Nesting is bounded as in json::parse_strict.
[[nodiscard]] Result<ParsedReply> parse_reply_text(std::string_view text);

}  // namespace zemlo::cloud
