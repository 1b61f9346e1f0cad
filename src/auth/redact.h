#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zemlo::auth {

inline constexpr std::string_view kRedacted = "[redacted]";

// Whether a member of that name holds a credential: its name holds "token", "secret" or
// "password", or is "verification_code" (ASCII case ignored).
bool is_secret_member(std::string_view name);

// Hides what may be a credential in a text that quotes a reply of the sign-in service: the values
// of secret members written as JSON text (strings, escapes included, and numbers; also when the
// JSON is quoted inside the text), and anything shaped like a JSON Web Token. Other text is left
// unchanged. For a whole reply body, redact_body reads its structure instead.
std::string redact_secrets(std::string_view text);

// A reply body with credentials hidden. When it is JSON (read by the strict reader), the value of
// every secret member at any depth, whatever its kind, becomes "[redacted]" and strings shaped
// like a JSON Web Token are hidden, the rest of the text kept byte for byte; `positional` names
// the members of a record sent in array form (element i is member positional[i]). A body that is
// not JSON goes through redact_secrets.
std::string redact_body(std::string_view body, std::span<const std::string_view> positional = {});

// `text` (an error built around `body`, say a reader's message quoting a value) with every string
// or number held by a secret member of `body` hidden wherever it appears, then redact_secrets.
std::string redact_quoting(std::string_view text, std::string_view body,
                           std::span<const std::string_view> positional = {});

}  // namespace zemlo::auth
