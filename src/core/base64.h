#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

// Standard Base64 (RFC 4648: "+" and "/", "=" padding required), read strictly: no white space,
// no missing or misplaced padding, no stray bits after the last byte.
namespace zemlo::base64 {

[[nodiscard]] Result<std::string> decode(std::string_view text);
std::string encode(std::string_view bytes);

}  // namespace zemlo::base64
