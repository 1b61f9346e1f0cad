#include "auth/redact.h"

#include "core/text.h"

namespace zemlo::auth {
namespace {

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

bool is_b64url(char c) {
    return is_name_char(c);
}

bool sensitive(std::string_view name) {
    const std::string lower = text::ascii_lower(name);
    return lower.find("token") != std::string::npos || lower.find("secret") != std::string::npos ||
           lower.find("password") != std::string::npos || lower == "verification_code";
}

void skip_blanks(std::string_view s, size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
}

// At s[i] == '"' opening a member name: when it names a secret whose value is a string, the
// range of that value's characters.
bool secret_value_at(std::string_view s, size_t i, size_t& from, size_t& to) {
    size_t j = i + 1;
    const size_t name_start = j;
    while (j < s.size() && is_name_char(s[j])) ++j;
    const std::string_view name = s.substr(name_start, j - name_start);
    if (name.empty() || !sensitive(name)) return false;
    const bool quoted = j < s.size() && s[j] == '\\';  // the JSON sits inside a quoted text
    if (quoted) ++j;
    if (j >= s.size() || s[j] != '"') return false;
    ++j;
    skip_blanks(s, j);
    if (j >= s.size() || s[j] != ':') return false;
    ++j;
    skip_blanks(s, j);
    if (quoted) {
        if (j + 1 >= s.size() || s[j] != '\\' || s[j + 1] != '"') return false;
        j += 2;
    } else {
        if (j >= s.size() || s[j] != '"') return false;
        ++j;
    }
    from = j;
    while (j < s.size() && s[j] != '"' && s[j] != '\\') ++j;
    to = j;
    return true;
}

// "eyJ" + base64url, a dot, more base64url: the start of a JSON Web Token.
size_t jwt_length_at(std::string_view s, size_t i) {
    if (s.substr(i, 3) != "eyJ" || (i > 0 && is_b64url(s[i - 1]))) return 0;
    size_t j = i;
    bool dot = false;
    while (j < s.size() && (is_b64url(s[j]) || s[j] == '.')) {
        dot = dot || s[j] == '.';
        ++j;
    }
    return dot && j - i >= 16 ? j - i : 0;
}

}  // namespace

std::string redact_secrets(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        size_t from = 0;
        size_t to = 0;
        if (s[i] == '"' && secret_value_at(s, i, from, to)) {
            out.append(s.substr(i, from - i));
            if (to > from) out.append(kRedacted);
            i = to;
            continue;
        }
        if (const size_t n = jwt_length_at(s, i); n > 0) {
            out.append(kRedacted);
            i += n;
            continue;
        }
        out.push_back(s[i]);
        ++i;
    }
    return out;
}

}  // namespace zemlo::auth
