#pragma once

#include <string>
#include <string_view>

namespace zemlo::auth {

inline constexpr std::string_view kRedacted = "[redacted]";

// Hides what may be a credential in a text that quotes a reply of the sign-in service: the string
// values of members whose name holds "token", "secret" or "password" or is "verification_code"
// (also when the JSON is quoted inside the text), and anything shaped like a JSON Web Token.
// Other text is left unchanged.
std::string redact_secrets(std::string_view text);

}  // namespace zemlo::auth
