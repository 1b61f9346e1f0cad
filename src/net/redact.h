#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/http.h"

// What of an outside reply may stand in an error text or a log line. A reply may quote anything
// it was sent (a server that echoes its request, say), so a text that quotes one hides the
// credentials by their shape and by their exact values, and is cut to a bounded length.
namespace zemlo::net {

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

// The variables of the environment that hold keys and secrets.
inline constexpr std::string_view kSecretVariables[] = {
    "CLOUDBASE_HTTP_ACCESS_TOKEN", "CLOUDBASE_APIKEY",  "CLOUDBASE_API_KEY",
    "CLOUDBASE_PUBLISHABLE_KEY",   "DASHSCOPE_API_KEY", "TENCENT_SECRET_ID",
    "TENCENT_SECRET_KEY",
};

// Shorter values would hide ordinary words and figures, and tell little.
inline constexpr std::size_t kMinSecretLength = 4;

// The most characters of an outside text that an error text or log line quotes.
inline constexpr std::size_t kMaxQuotedChars = 2000;

// The exact values of the secrets one exchange uses, each in the spellings a reply may give it:
// as it is, and escaped as a JSON string (also with "/" escaped, with non-ASCII as \uXXXX escapes,
// and escaped twice, for JSON quoted inside JSON). Values shorter than kMinSecretLength are left
// alone.
class SecretValues {
public:
    // The values of kSecretVariables as they are now, and what `request` carries: the values of
    // its Authorization header and of headers named like a secret (also without their scheme
    // word), and every string held by a secret member of its JSON body.
    static SecretValues of(const Request& request);

    void add(std::string_view value);
    // Every spelling of every value replaced by "[redacted]".
    std::string hide(std::string_view text) const;
    // Drops the end of a text cut short when it is the beginning of a spelling, so a cut never
    // leaves part of a secret.
    void drop_partial_tail(std::string& text) const;

private:
    std::vector<std::string> forms_;  // longest first
};

// An outside text (a reply body, a message of the service, a reader's message quoting a reply)
// as an error text or a log line may quote it: `secrets` hidden, then credentials by their shape
// (redact_body), cut to kMaxQuotedChars characters followed by "…".
std::string quote_reply(std::string_view text, const SecretValues& secrets);

// A whole text with `secrets` hidden and credentials by their shape (redact_secrets); not cut.
std::string redact_text(std::string_view text, const SecretValues& secrets);

// `url` fit for a message: without user information, query and fragment (which may carry
// tokens), control characters escaped.
std::string url_for_display(std::string_view url);

}  // namespace zemlo::net
