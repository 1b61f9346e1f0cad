#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"

namespace zemlo::net {

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// application/x-www-form-urlencoded: space as "+", A-Z a-z 0-9 and "*-._" kept, every other byte
// as "%XX" in upper-case hex.
std::string form_encode(std::string_view text);

// The pairs encoded and joined with "&", in the given order ("" for none).
std::string form_query(const QueryPairs& pairs);

// Parses `url` as an absolute URL with libcurl's URL parser and appends `query` (already
// encoded, kept byte for byte) to its query; fails with the parser's description of the fault.
[[nodiscard]] Result<std::string> url_with_query(const std::string& url, const std::string& query);

}  // namespace zemlo::net
