/*
 * Replaces secrets in text with kRedacted. When the strict parser accepts a body, redact_body
 * walks its structure with BodyRedactor; otherwise it falls back on redact_secrets, which scans
 * any text for secret member names and web tokens. redact_quoting handles messages that may quote
 * a body: it runs BodyRedactor only to collect the secret values, blanks those in the message,
 * then scans the result. Both routes judge names by is_secret_member.
 */
#include "auth/redact.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "core/json.h"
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

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void skip_blanks(std::string_view s, size_t& i) {
    while (i < s.size() && is_blank(s[i])) ++i;
}

bool starts_number(char c) {
    return c == '-' || (c >= '0' && c <= '9');
}

// Past the characters of a JSON string value starting at s[j] (just after its opening quote),
// to its closing quote. `quoted`: the JSON sits inside a quoted text, so its quote is `\"` and
// each of its escapes is preceded by a further backslash.
size_t string_end(std::string_view s, size_t j, bool quoted) {
    while (j < s.size()) {
        if (!quoted) {
            if (s[j] == '"') return j;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string. A backslash at the very end carries j one past the text, which the final min
            // corrects.
            j += s[j] == '\\' ? 2 : 1;
        } else if (s[j] == '\\' && j + 1 < s.size() && s[j + 1] == '"') {
            return j;
        } else if (s[j] == '\\' && j + 1 < s.size() && s[j + 1] == '\\') {
            // An escape of the inner text: its second character is itself escaped when it is a
            // quote or a backslash.
            j += 2;
            // The inner text a\"b appears here as a\\\"b: the step above passes two backslashes,
            // this one the third and the quote. For \\n only the n is left to pass.
            j += j < s.size() && s[j] == '\\' ? 2 : 1;
        } else {
            ++j;
        }
    }
    return std::min(j, s.size());
}

// At s[i] == '"' opening a member name: when it names a secret whose value is a string or a
// number, the range of that value's characters.
bool secret_value_at(std::string_view s, size_t i, size_t& from, size_t& to) {
    // With "token":"abc" and i at 0, the name spans 1 to 5 and the range comes out as 9 to 12, so
    // both value quotes stay outside it. The range is set only when the result is true.
    size_t j = i + 1;
    const size_t name_start = j;
    while (j < s.size() && is_name_char(s[j])) ++j;
    const std::string_view name = s.substr(name_start, j - name_start);
    if (name.empty() || !is_secret_member(name)) return false;
    // For \"token\" the scan began at the quote, the backslash before it being already copied by
    // the caller; the closing quote brings a backslash of its own.
    const bool quoted = j < s.size() && s[j] == '\\';  // the JSON sits inside a quoted text
    if (quoted) ++j;
    if (j >= s.size() || s[j] != '"') return false;
    ++j;
    skip_blanks(s, j);
    if (j >= s.size() || s[j] != ':') return false;
    ++j;
    skip_blanks(s, j);
    // A number is taken as a run of number characters without checking its form. Values such as
    // null or an object fail the quote test below and give false.
    if (j < s.size() && starts_number(s[j])) {
        from = j;
        while (j < s.size() &&
               (starts_number(s[j]) || s[j] == '.' || s[j] == 'e' || s[j] == 'E' || s[j] == '+'))
            ++j;
        to = j;
        return true;
    }
    if (quoted) {
        if (j + 1 >= s.size() || s[j] != '\\' || s[j + 1] != '"') return false;
        j += 2;
    } else {
        if (j >= s.size() || s[j] != '"') return false;
        ++j;
    }
    from = j;
    // A value cut off before its closing quote counts up to the end of the text.
    to = string_end(s, j, quoted);
    return true;
}

// "eyJ" + base64url, a dot, more base64url: the start of a JSON Web Token.
size_t jwt_length_at(std::string_view s, size_t i) {
    // A name character just before means that eyJ sits inside a longer word.
    if (s.substr(i, 3) != "eyJ" || (i > 0 && is_b64url(s[i - 1]))) return 0;
    size_t j = i;
    bool dot = false;
    while (j < s.size() && (is_b64url(s[j]) || s[j] == '.')) {
        dot = dot || s[j] == '.';
        ++j;
    }
    // The whole run counts, dots included: eyJ, 12 more characters and a dot make 16 and match,
    // while one character fewer, or no dot, gives 0.
    return dot && j - i >= 16 ? j - i : 0;
}

std::string hide_web_tokens(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        if (const size_t n = jwt_length_at(s, i); n > 0) {
            out.append(kRedacted);
            i += n;
        } else {
            out.push_back(s[i++]);
        }
    }
    return out;
}

// Copies JSON text that the strict reader accepted, hiding secret members' values. Nesting is
// bounded by the reader's depth limit.
class BodyRedactor {
public:
    // Both views are kept, not copied, so the body and the names must outlive this object.
    BodyRedactor(std::string_view s, std::span<const std::string_view> positional)
        : s_(s), positional_(positional) {}

    // Good for one call: it leaves the position at the end and moves the output away, while the
    // found values stay for found().
    std::string run() {
        value(0);
        blanks();
        return std::move(out_);
    }

    // The secret strings and numbers met by run().
    std::vector<std::string> found() && { return std::move(found_); }

private:
    void blanks() {
        const size_t start = i_;
        skip_blanks(s_, i_);
        out_.append(s_.substr(start, i_ - start));
    }

    std::string_view string_token() {
        const size_t start = i_;
        // Starts on the opening quote and ends past the closing one, which the strict reader has
        // made certain is there. The token keeps both quotes, so it can be parsed as JSON by
        // itself.
        i_ = string_end(s_, i_ + 1, false) + 1;
        return s_.substr(start, i_ - start);
    }

    // Passes over one value without copying it, noting the strings and numbers inside it.
    void skip_value() {
        int depth = 0;
        // A plain value leaves depth at 0 and ends after one round; {"a":[1]} takes it through 1,
        // 2, 1 and 0, so a container under a secret name is passed whole.
        do {
            skip_blanks(s_, i_);
            const char c = s_[i_];
            if (c == '"') {
                // Values are noted with their escapes decoded, the form in which a message built
                // from the parsed body would show them.
                auto decoded = nlohmann::json::parse(string_token(), nullptr, false);
                size_t next = i_;
                skip_blanks(s_, next);
                // Within valid JSON only a member name is followed by a colon; names are not
                // secrets and are not noted.
                const bool is_name = next < s_.size() && s_[next] == ':';
                if (decoded.is_string() && !is_name) found_.push_back(decoded.get<std::string>());
            } else if (c == '{' || c == '[') {
                ++depth;
                ++i_;
            } else if (c == '}' || c == ']') {
                --depth;
                ++i_;
            } else if (c == ',' || c == ':') {
                ++i_;
            } else {
                const size_t start = i_;
                while (i_ < s_.size() && !is_blank(s_[i_]) && s_[i_] != ',' && s_[i_] != '}' &&
                       s_[i_] != ']')
                    ++i_;
                // true, false and null are passed over without being noted.
                if (starts_number(c)) found_.emplace_back(s_.substr(start, i_ - start));
            }
        } while (depth > 0);
    }

    void secret() {
        skip_value();
        // The mark is a quoted string whatever the value was, be it a number, null or a container.
        out_.append("\"").append(kRedacted).append("\"");
    }

    void value(int depth) {
        blanks();
        const char c = s_[i_];
        if (c == '{') {
            out_.push_back(s_[i_++]);
            blanks();
            // This loop and the array loop below index without testing for the end of the text;
            // they rely on the strict reader having found the brackets balanced.
            while (s_[i_] != '}') {
                const std::string_view name = string_token();
                out_.append(name);
                blanks();
                out_.push_back(s_[i_++]);  // ':'
                blanks();
                auto decoded = nlohmann::json::parse(name, nullptr, false);
                if (decoded.is_string() && is_secret_member(decoded.get_ref<const std::string&>()))
                    secret();
                else
                    value(depth + 1);
                blanks();
                if (s_[i_] == ',') {
                    out_.push_back(s_[i_++]);
                    blanks();
                }
            }
            out_.push_back(s_[i_++]);
        } else if (c == '[') {
            out_.push_back(s_[i_++]);
            blanks();
            for (size_t index = 0; s_[i_] != ']'; ++index) {
                // Only an outermost array is matched with the positional names: with names id and
                // token, [7,"x"] keeps 7 and hides "x". Elements beyond the names, and nested
                // arrays, are walked as usual.
                if (depth == 0 && index < positional_.size() &&
                    is_secret_member(positional_[index]))
                    secret();
                else
                    value(depth + 1);
                blanks();
                if (s_[i_] == ',') {
                    out_.push_back(s_[i_++]);
                    blanks();
                }
            }
            out_.push_back(s_[i_++]);
        } else if (c == '"') {
            // A string under an ordinary name may still carry a web token.
            out_.append(hide_web_tokens(string_token()));
        } else {
            const size_t start = i_;
            while (i_ < s_.size() && !is_blank(s_[i_]) && s_[i_] != ',' && s_[i_] != '}' &&
                   s_[i_] != ']')
                ++i_;
            out_.append(s_.substr(start, i_ - start));
        }
    }

    std::string_view s_;
    std::span<const std::string_view> positional_;
    size_t i_ = 0;
    std::string out_;
    std::vector<std::string> found_;
};

}  // namespace

bool is_secret_member(std::string_view name) {
    // The first three words match anywhere and in any case, so Access_Token and tokens both count;
    // verification_code must be the whole name.
    const std::string lower = text::ascii_lower(name);
    return lower.find("token") != std::string::npos || lower.find("secret") != std::string::npos ||
           lower.find("password") != std::string::npos || lower == "verification_code";
}

std::string redact_secrets(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        size_t from = 0;
        size_t to = 0;
        if (s[i] == '"' && secret_value_at(s, i, from, to)) {
            // Copies the name, the colon and, for a string, the opening quote; the closing quote
            // is left for the next round. A number's digits are replaced without adding quotes,
            // and an empty string gets no mark.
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

std::string redact_body(std::string_view body, std::span<const std::string_view> positional) {
    // BodyRedactor may only run on accepted text. In the fallback the positional names play no
    // part, as there is no reliable structure to count in.
    if (!json::parse_strict(body).ok()) return redact_secrets(body);
    return BodyRedactor(body, positional).run();
}

std::string redact_quoting(std::string_view text, std::string_view body,
                           std::span<const std::string_view> positional) {
    std::string out(text);
    if (json::parse_strict(body).ok()) {
        BodyRedactor reader(body, positional);
        (void)reader.run();
        for (const std::string& secret : std::move(reader).found()) {
            // Shorter values would hide ordinary words and figures, and tell little.
            if (secret.size() < 4) continue;
            // The search resumes after the inserted mark, so a secret that also occurs inside
            // kRedacted cannot make the loop endless.
            for (size_t at = out.find(secret); at != std::string::npos;
                 at = out.find(secret, at + kRedacted.size()))
                out.replace(at, secret.size(), kRedacted);
        }
    }
    // Also covers secrets the list could not supply: those of a body that did not parse, and
    // members or web tokens that stand in the message itself.
    return redact_secrets(out);
}

}  // namespace zemlo::auth
