/*
 * Hides credentials in text that may reach an error message or a log, by shape (secret JSON
 * members, web tokens) and by exact value in several spellings. Text the strict JSON reader
 * accepts is walked by BodyRedactor, which copies it with secrets masked and collects the masked
 * values; other text goes through the tolerant scan in redact_secrets. SecretValues gathers
 * strings from the environment, a request and such collected values, and replaces the longest
 * first. quote_reply needs its order: window cut, exact values, cut tail, shapes, final length
 * cut.
 */
#include "net/redact.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/env.h"
#include "core/json.h"
#include "core/text.h"

namespace zemlo::net {
namespace {

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// The base64url alphabet is the same set of characters; "=" padding is not part of it.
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
            // Stepping over both characters of an escape keeps an escaped quote from ending the
            // value: in a\"b" the end is the last quote.
            j += s[j] == '\\' ? 2 : 1;
        } else if (s[j] == '\\' && j + 1 < s.size() && s[j + 1] == '"') {
            return j;
        } else if (s[j] == '\\' && j + 1 < s.size() && s[j + 1] == '\\') {
            // An escape of the inner text: its second character is itself escaped when it is a
            // quote or a backslash.
            j += 2;
            // Inner a\"b reads a\\\"b here: two backslashes are passed, then the pair \" as one
            // unit. Inner \n reads \\n, so only the "n" follows.
            j += j < s.size() && s[j] == '\\' ? 2 : 1;
        } else {
            ++j;
        }
    }
    // A two-character step can overshoot when the text ends inside an escape. An unterminated
    // value counts as running to the end of the text, so a cut reply has its last secret hidden
    // too.
    return std::min(j, s.size());
}

// At s[i] == '"' opening a member name: when it names a secret whose value is a string or a
// number, the range of that value's characters.
bool secret_value_at(std::string_view s, size_t i, size_t& from, size_t& to) {
    size_t j = i + 1;
    const size_t name_start = j;
    while (j < s.size() && is_name_char(s[j])) ++j;
    const std::string_view name = s.substr(name_start, j - name_start);
    if (name.empty() || !is_secret_member(name)) return false;
    // In {\"token\":\"x\"} the name is followed by a backslash and then the quote. That backslash
    // decides which form of quote the value must have and how string_end reads it.
    const bool quoted = j < s.size() && s[j] == '\\';  // the JSON sits inside a quoted text
    if (quoted) ++j;
    if (j >= s.size() || s[j] != '"') return false;
    ++j;
    skip_blanks(s, j);
    if (j >= s.size() || s[j] != ':') return false;
    ++j;
    skip_blanks(s, j);
    if (j < s.size() && starts_number(s[j])) {
        from = j;
        // The number's grammar is not checked, only its characters, so -1.5e+3 is taken whole. A
        // number has no closing quote; the range ends at the first other character.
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
        // Objects, arrays, true, false and null are not matched by this scan; the caller then
        // copies the quote and goes on, so members nested inside are still examined in their turn.
        if (j >= s.size() || s[j] != '"') return false;
        ++j;
    }
    from = j;
    to = string_end(s, j, quoted);
    return true;
}

// "eyJ" + base64url, a dot, more base64url: the start of a JSON Web Token.
size_t jwt_length_at(std::string_view s, size_t i) {
    // A match must begin at a token boundary: "eyJ" in the middle of a longer run of base64url
    // characters is ordinary text.
    if (s.substr(i, 3) != "eyJ" || (i > 0 && is_b64url(s[i - 1]))) return 0;
    size_t j = i;
    bool dot = false;
    while (j < s.size() && (is_b64url(s[j]) || s[j] == '.')) {
        dot = dot || s[j] == '.';
        ++j;
    }
    // Without a dot, or below 16 characters in total, the run is left alone. "eyJ", ten
    // characters, a dot and two more make exactly 16 and are hidden.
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
    // Both arguments are kept as views, so the text and the names must outlive the reader. The
    // text must have passed json::parse_strict: the methods index s_[i_] without bounds checks and
    // rely on brackets, colons and quotes being in place.
    BodyRedactor(std::string_view s, std::span<const std::string_view> positional)
        : s_(s), positional_(positional) {}

    // Good for one call: the cursor is left at the end and the output is moved out. Call found()
    // after it, since the values are collected during the walk.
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
        // i_ stands on the opening quote; the search starts past it, and the final +1 takes in the
        // closing quote, so the returned token includes both.
        i_ = string_end(s_, i_ + 1, false) + 1;
        return s_.substr(start, i_ - start);
    }

    // Passes over one value without copying it, noting the strings and numbers inside it.
    void skip_value() {
        // A scalar leaves depth at 0 and ends the loop after one pass; a container ends it at its
        // matching bracket. {"a":["xy",12]} goes through depths 1, 2, 1, 0 and notes xy and 12.
        int depth = 0;
        do {
            skip_blanks(s_, i_);
            const char c = s_[i_];
            if (c == '"') {
                auto decoded = nlohmann::json::parse(string_token(), nullptr, false);
                // Looks ahead with a copy of the cursor: a string followed by a colon is a member
                // name, not a value, and is not collected.
                size_t next = i_;
                skip_blanks(s_, next);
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
                // Numbers are noted as spelled in the text, so 1.50 stays "1.50" and can be found
                // in a message quoting it. true, false and null are not noted.
                if (starts_number(c)) found_.emplace_back(s_.substr(start, i_ - start));
            }
        } while (depth > 0);
    }

    void secret() {
        skip_value();
        // Whatever was skipped, even an object or null, is replaced by one JSON string, so the
        // output stays well-formed JSON.
        out_.append("\"").append(kRedacted).append("\"");
    }

    // A member's or element's value, and the comma after it.
    void item(bool secret_value, int depth) {
        if (secret_value)
            secret();
        else
            value(depth + 1);
        blanks();
        // Taking the comma and its blanks here leaves the callers' loops on the next name or
        // element, or on the closing bracket.
        if (s_[i_] == ',') {
            out_.push_back(s_[i_++]);
            blanks();
        }
    }

    void value(int depth) {
        blanks();
        const char c = s_[i_];
        if (c == '{') {
            out_.push_back(s_[i_++]);
            blanks();
            while (s_[i_] != '}') {
                const std::string_view name = string_token();
                out_.append(name);
                blanks();
                out_.push_back(s_[i_++]);  // ':'
                blanks();
                auto decoded = nlohmann::json::parse(name, nullptr, false);
                item(decoded.is_string() && is_secret_member(decoded.get_ref<const std::string&>()),
                     depth);
            }
            out_.push_back(s_[i_++]);
        } else if (c == '[') {
            out_.push_back(s_[i_++]);
            blanks();
            for (size_t index = 0; s_[i_] != ']'; ++index) {
                // Positional names apply to the outermost array alone, hence depth 0. With names
                // id and access_token, [7,"abc"] becomes [7,"[redacted]"]; elements past the list
                // of names are walked as ordinary values.
                item(depth == 0 && index < positional_.size() &&
                         is_secret_member(positional_[index]),
                     depth);
            }
            out_.push_back(s_[i_++]);
        } else if (c == '"') {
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

// A JSON string's text without its quotes.
std::string json_escaped(std::string_view value, bool ascii) {
    // The replace handler turns invalid UTF-8 into U+FFFD; the default handler would throw on a
    // secret with such bytes.
    const std::string quoted = nlohmann::json(std::string(value))
                                   .dump(-1, ' ', ascii, nlohmann::json::error_handler_t::replace);
    return quoted.substr(1, quoted.size() - 2);
}

std::string with_escaped_solidus(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '/') out += '\\';
        out += c;
    }
    return out;
}

// The longest start of `s` of at most `bytes` bytes that ends on a character boundary.
std::string_view utf8_prefix(std::string_view s, std::size_t bytes) {
    // Past this test s[bytes] exists. If that byte continues a character, the cut moves back to
    // the character's start: a limit of 1 on a two-byte character gives an empty prefix.
    if (s.size() <= bytes) return s;
    while (bytes > 0 && (static_cast<unsigned char>(s[bytes]) & 0xC0) == 0x80) --bytes;
    return s.substr(0, bytes);
}

// How much of a long text quote_reply reads: far more than it shows, so that what hiding removes
// never leaves the quote short.
constexpr std::size_t kQuoteWindow = std::size_t{64} << 10;

}  // namespace

bool is_secret_member(std::string_view name) {
    const std::string lower = text::ascii_lower(name);
    // The first three words match anywhere in the name, so "refreshToken" and "max_tokens" both
    // count; "verification_code" must be the whole name.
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
            out.append(s.substr(i, from - i));
            // An empty value stays as "" with no placeholder. A hidden number becomes a bare
            // [redacted] without quotes, unlike in BodyRedactor.
            if (to > from) out.append(kRedacted);
            // Resumes at the closing quote, which is then copied as ordinary text. Since `from`
            // lies past i, the loop moves forward on each match.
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
    if (!json::parse_strict(body).ok()) return redact_secrets(body);
    return BodyRedactor(body, positional).run();
}

std::string redact_quoting(std::string_view text, std::string_view body,
                           std::span<const std::string_view> positional) {
    if (!json::parse_strict(body).ok()) return redact_secrets(text);
    // The walk is run for the values it collects; its redacted copy of the body is discarded.
    BodyRedactor reader(body, positional);
    (void)reader.run();
    SecretValues found;
    for (const std::string& value : std::move(reader).found()) found.add(value);
    return redact_text(text, found);
}

SecretValues SecretValues::of(const Request& request) {
    SecretValues out;
    // data() is passed without a length, which works because the table's entries are string
    // literals and so end in a zero byte.
    for (const std::string_view name : kSecretVariables) {
        if (auto value = env::trimmed(name.data())) out.add(*value);
    }
    for (const auto& [name, value] : request.headers) {
        const std::string lower = text::ascii_lower(name);
        if (lower != "authorization" && lower.find("key") == std::string::npos &&
            !is_secret_member(name))
            continue;
        out.add(value);
        // "Bearer <token>": the token alone may be quoted too.
        if (const auto blank = value.find(' '); blank != std::string::npos)
            out.add(text::trim(std::string_view(value).substr(blank + 1)));
    }
    if (!request.body.empty() && json::parse_strict(request.body).ok()) {
        BodyRedactor reader(request.body, {});
        (void)reader.run();
        for (const std::string& value : std::move(reader).found()) out.add(value);
    }
    return out;
}

void SecretValues::add(std::string_view value) {
    if (value.size() < kMinSecretLength) return;
    const std::string escaped = json_escaped(value, false);
    const std::string ascii = json_escaped(value, true);
    // Spellings that coincide are kept once: ab/cd yields just ab\/cd and ab/cd, since JSON
    // escaping leaves the rest of it unchanged.
    for (std::string form :
         {std::string(value), escaped, ascii, with_escaped_solidus(escaped),
          with_escaped_solidus(ascii), json_escaped(escaped, false), json_escaped(ascii, false)}) {
        if (std::find(forms_.begin(), forms_.end(), form) == forms_.end())
            forms_.push_back(std::move(form));
    }
    // Longest first, so that a value holding another is hidden whole.
    std::stable_sort(forms_.begin(), forms_.end(), [](const std::string& a, const std::string& b) {
        return a.size() > b.size();
    });
}

std::string SecretValues::hide(std::string_view text) const {
    std::string out(text);
    for (const std::string& form : forms_) {
        for (std::size_t at = out.find(form); at != std::string::npos;
             at = out.find(form, at + kRedacted.size()))
            out.replace(at, form.size(), kRedacted);
    }
    return out;
}

void SecretValues::drop_partial_tail(std::string& text) const {
    std::size_t longest = 0;
    for (const std::string& form : forms_) {
        // Starts at one less than the full spelling, because hide() must already have replaced
        // whole ones. Spellings are never empty, as add() refuses short values, so size() - 1
        // cannot wrap. With the spelling abcdef, a text ending in xxabc loses abc.
        for (std::size_t n = std::min(form.size() - 1, text.size()); n > longest; --n) {
            if (std::string_view(text).substr(text.size() - n) ==
                std::string_view(form).substr(0, n)) {
                longest = n;
                break;
            }
        }
    }
    text.resize(text.size() - longest);
}

std::string quote_reply(std::string_view text, const SecretValues& secrets) {
    const bool long_text = text.size() > kQuoteWindow;
    // Exact values are hidden before the cut to kMaxQuotedChars, so that cut cannot split a
    // secret. The window cut can, which is why drop_partial_tail follows it.
    std::string shown = secrets.hide(long_text ? utf8_prefix(text, kQuoteWindow) : text);
    if (long_text) secrets.drop_partial_tail(shown);
    // JSON cut at the window normally no longer parses, so redact_body falls back to the scan,
    // which hides an unterminated value up to the end.
    shown = text::take_lossy_utf8(redact_body(shown));
    if (!long_text && text::char_count(shown) <= kMaxQuotedChars) return shown;
    // A text longer than the window gets the ellipsis even when hiding has shortened it below the
    // limit.
    return fmt::format("{}…", text::take_chars(shown, kMaxQuotedChars));
}

std::string redact_text(std::string_view text, const SecretValues& secrets) {
    return redact_secrets(secrets.hide(text));
}

std::string url_for_display(std::string_view url) {
    // Query and fragment go first, so an "@" or "://" inside them cannot affect the search for
    // user information.
    std::string kept(url.substr(0, url.find_first_of("?#")));
    if (size_t scheme_end = kept.find("://"); scheme_end != std::string::npos) {
        const size_t host_start = scheme_end + 3;
        // The last "@" before the first slash ends the user information, so u:p@q@host/x after the
        // scheme becomes host/x. An "@" in the path is kept.
        const size_t at = kept.substr(0, kept.find('/', host_start)).rfind('@');
        if (at != std::string::npos && at >= host_start)
            kept.erase(host_start, at + 1 - host_start);
    }
    std::string out;
    for (char c : text::lossy_utf8(kept)) {
        // Works byte by byte: a newline becomes \x0a, while the bytes of multi-byte characters are
        // 0x80 or above and pass unchanged.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
        else
            out += c;
    }
    return out;
}

}  // namespace zemlo::net
