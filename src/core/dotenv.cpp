/*
 * Finds .env files, parses them into name and value pairs and puts these into the process
 * environment. Each file is read, parsed and applied before the next one is opened. A name that
 * already has a valid process value is not overwritten, so earlier files win over later ones, and
 * a later file can refer to what an earlier one set. Parsing stops at the first malformed
 * assignment and keeps those before it. Since setenv changes state shared by the whole process,
 * load the files before starting threads that read the environment.
 */
#include "core/dotenv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <unordered_set>

#include "core/env.h"
#include "core/text.h"

namespace zemlo::dotenv {
namespace {

namespace fs = std::filesystem;

bool is_name_start(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_name_char(char c) {
    return is_name_start(c) || is_digit(c) || c == '.';
}
// A bare `$NAME` stops at a dot so that "$HOST.example" reads as a reference plus text.
bool is_bare_reference_char(char c) {
    return is_name_start(c) || is_digit(c);
}
// Newline is not a blank, so skipping blanks stays on the current line. '\r' is one, which lets
// CRLF line ends pass where only blanks may follow.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

constexpr size_t npos = std::string_view::npos;
// Backslash escapes of double-quoted values and what they stand for; any other is an error.
constexpr std::string_view kEscapes = "\\\"'$nrt";
// Paired with kEscapes by index, so both must keep the same length and order: 'n' has index 4
// there, and index 4 here is the newline.
constexpr std::string_view kEscaped = "\\\"'$\n\r\t";

// The text up to the line holding the first invalid UTF-8 byte. '\n' never occurs inside a
// multi-byte sequence, so checking line by line is the same as checking the whole text.
std::string_view valid_prefix(std::string_view text) {
    size_t start = 0;
    while (start < text.size()) {
        const size_t nl = text.find('\n', start);
        const size_t stop = nl == std::string_view::npos ? text.size() : nl + 1;
        if (!text::is_valid_utf8(text.substr(start, stop - start))) return text.substr(0, start);
        start = stop;
    }
    return text;
}

// One forward pass in which all readers share the cursor pos_. A successful assignment leaves it
// at the start of the next line; a failed one may leave it anywhere, so run stops there. The text
// and the lookup are not copied and must outlive the parser.
class Parser {
public:
    Parser(std::string_view text, const Lookup& lookup) : text_(text), lookup_(lookup) {}

    std::vector<Assignment> run() {
        std::vector<Assignment> out;
        while (true) {
            skip_blanks();
            if (at_end()) break;
            if (peek() == '\n' || peek() == '#') {
                skip_line();
                continue;
            }
            auto a = assignment();
            if (!a) break;
            // emplace keeps the first value of a repeated name. After A=1 and A=2 a later $A gives
            // 1 if the lookup has no A, in step with apply, which also takes the first.
            earlier_.emplace(a->name, a->value);
            out.push_back(std::move(*a));
        }
        return out;
    }

private:
    bool at_end() const { return pos_ >= text_.size(); }
    // The end reads as NUL, which is no blank, quote, "=" or name character, so callers can test
    // peek() without asking at_end() first.
    char peek() const { return at_end() ? '\0' : text_[pos_]; }
    void skip_blanks() {
        while (!at_end() && is_blank(text_[pos_])) ++pos_;
    }
    size_t line_end() const {
        const size_t nl = text_.find('\n', pos_);
        return nl == std::string_view::npos ? text_.size() : nl;
    }
    // On a last line without a newline, line_end() is already the text size; the min keeps pos_
    // from going past it.
    void skip_line() { pos_ = std::min(line_end() + 1, text_.size()); }

    std::optional<Assignment> assignment() {
        auto name = read_name();
        if (!name) return std::nullopt;
        // "export" is a prefix only if a blank and then something other than "=" follow: "export
        // A=1" sets A, while "export=1" and "export =1" set a variable named export.
        if (*name == "export" && is_blank(peek())) {
            skip_blanks();
            if (peek() != '=') {
                name = read_name();
                if (!name) return std::nullopt;
            }
        }
        skip_blanks();
        if (peek() != '=') return std::nullopt;
        ++pos_;
        skip_blanks();
        std::optional<std::string> value;
        if (peek() == '\'' || peek() == '"') {
            value = peek() == '\'' ? single_quoted() : double_quoted();
            // Both quoted readers stop just past the closing quote, so text after it, as in
            // A="x"y, fails the assignment.
            if (!value || !rest_of_line_is_empty()) return std::nullopt;
        } else {
            value = unquoted();
            if (!value) return std::nullopt;
        }
        return Assignment{std::move(*name), std::move(*value)};
    }

    std::optional<std::string> read_name() {
        if (!is_name_start(peek())) return std::nullopt;
        const size_t start = pos_;
        while (!at_end() && is_name_char(text_[pos_])) ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }

    // After a closing quote only blanks and a comment may follow on the line.
    bool rest_of_line_is_empty() {
        skip_blanks();
        if (!at_end() && peek() != '\n' && peek() != '#') return false;
        skip_line();
        return true;
    }

    std::optional<std::string> single_quoted() {
        // Searches all the remaining text, so the value may span lines. Nothing inside is expanded
        // or unescaped, and it cannot hold a single quote.
        const size_t close = text_.find('\'', pos_ + 1);
        if (close == std::string_view::npos) return std::nullopt;
        std::string value(text_.substr(pos_ + 1, close - pos_ - 1));
        pos_ = close + 1;
        return value;
    }

    std::optional<std::string> double_quoted() {
        ++pos_;
        std::string out;
        while (!at_end()) {
            const char c = text_[pos_];
            if (c == '"') {
                ++pos_;
                return out;
            }
            if (c == '$') {
                // Gets the parser's own cursor by reference and moves it past the name, hence the
                // continue without another step.
                if (!reference(text_, pos_, out)) return std::nullopt;
                continue;
            }
            if (c != '\\') {
                out += c;
                ++pos_;
                continue;
            }
            // A backslash at the very end of the text gives npos just as an unknown escape does,
            // and both fail the assignment.
            const size_t k = pos_ + 1 < text_.size() ? kEscapes.find(text_[pos_ + 1]) : npos;
            if (k == npos) return std::nullopt;
            out += kEscaped[k];
            pos_ += 2;
        }
        return std::nullopt;
    }

    // Runs to the end of the line; " #" starts a comment, and a value that begins with "#" is
    // all comment. Backslashes stay as written (Windows paths) except that "\$" is a plain "$".
    std::optional<std::string> unquoted() {
        const size_t end = line_end();
        std::string_view raw = text_.substr(pos_, end - pos_);
        // The cursor goes to the next line now, because the rest of the method works on raw alone.
        pos_ = std::min(end + 1, text_.size());
        if (!raw.empty() && raw[0] == '#') return std::string();
        // Starts at 1 so that raw[i - 1] exists. "a#b" stays whole and "a #b" becomes "a". The cut
        // comes before references are expanded, so a "#" inside a referenced value is kept.
        for (size_t i = 1; i < raw.size(); ++i) {
            if (raw[i] == '#' && is_blank(raw[i - 1])) {
                raw = raw.substr(0, i);
                break;
            }
        }
        raw = text::trim(raw);
        std::string out;
        size_t i = 0;
        while (i < raw.size()) {
            if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '$') {
                out += '$';
                i += 2;
            } else if (raw[i] == '$') {
                if (!reference(raw, i, out)) return std::nullopt;
            } else {
                out += raw[i++];
            }
        }
        return out;
    }

    // s[i] is '$'. Appends the referenced value (or a lone "$") and moves past it; false when
    // a "${" is not closed by a valid name and "}".
    bool reference(std::string_view s, size_t& i, std::string& out) {
        size_t j = i + 1;
        std::string name;
        if (j < s.size() && s[j] == '{') {
            ++j;
            const size_t start = j;
            // Refuses "${}", "${1A}" and a "${" at the end of the text.
            if (j >= s.size() || !is_name_start(s[j])) return false;
            while (j < s.size() && is_name_char(s[j])) ++j;
            if (j >= s.size() || s[j] != '}') return false;
            name = s.substr(start, j - start);
            i = j + 1;
        } else if (j < s.size() && is_name_start(s[j])) {
            while (j < s.size() && is_bare_reference_char(s[j])) ++j;
            name = s.substr(i + 1, j - i - 1);
            i = j;
        } else {
            // Reached for a "$" at the end or before a character that starts no name: in "$5" the
            // "$" is kept and the caller then copies the 5.
            out += '$';
            ++i;
            return true;
        }
        // The value is appended without being scanned again, so a "$" inside it stays plain text
        // and references cannot loop.
        out += resolve(name);
        return true;
    }

    std::string resolve(const std::string& name) const {
        // The lookup goes before earlier lines of the file, the same precedence that apply gives
        // the process environment. An unknown name becomes empty text, not an error.
        if (auto v = lookup_(name)) return *v;
        auto it = earlier_.find(name);
        return it == earlier_.end() ? std::string() : it->second;
    }

    std::string_view text_;
    const Lookup& lookup_;
    size_t pos_ = 0;
    std::map<std::string, std::string> earlier_;  // first value of each name so far
};

std::optional<std::string> valid_process_value(const std::string& name) {
    auto v = env::raw(name.c_str());
    // A value that is not valid UTF-8 counts as unset: references do not see it and apply replaces
    // it.
    if (!v || !text::is_valid_utf8(*v)) return std::nullopt;
    return v;
}

// The whole file, or nothing when it cannot be opened. A read error keeps the complete lines
// read before it, so a half-read line is never taken for a whole one.
std::optional<std::string> read_file(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string data;
    char buf[8192];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            data.append(buf, static_cast<size_t>(n));
            continue;
        }
        // A signal can interrupt read before it delivers data; that is no failure, so the read is
        // repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const size_t nl = data.rfind('\n');
            data.resize(nl == std::string::npos ? 0 : nl + 1);
        }
        break;
    }
    ::close(fd);
    return data;
}

}  // namespace

std::vector<Assignment> parse(std::string_view text, const Lookup& lookup) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    // A byte order mark cannot start a name, so left in place it would end the parse at the first
    // line.
    if (text.substr(0, bom.size()) == bom) text.remove_prefix(bom.size());
    return Parser(valid_prefix(text), lookup).run();
}

void apply(const std::vector<Assignment>& assignments) {
    std::unordered_set<std::string> seen;
    for (const auto& a : assignments) {
        // A repeated name is dropped even if setenv refused its first value, so the second never
        // steps in.
        if (!seen.insert(a.name).second) continue;
        if (valid_process_value(a.name)) continue;
        // A refusal (say, a value beyond the system's limit) leaves the variable as it was.
        (void)::setenv(a.name.c_str(), a.value.c_str(), 1);
    }
}

void load_env_file(const fs::path& file) {
    auto text = read_file(file);
    if (!text) return;
    // The parse is complete before apply runs, so its lookups see the environment as it was before
    // this file.
    apply(parse(*text, valid_process_value));
}

// Tries the relative path in start_dir and then in each parent: from /a/b it looks for /a/b/.env,
// /a/.env and /.env, and the first regular file wins.
std::optional<fs::path> find_upward(const fs::path& start_dir, const fs::path& relative) {
    fs::path dir = start_dir;
    while (true) {
        const fs::path candidate = dir / relative;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0) {
            // Something else under that name, such as a directory, is passed over and the climb
            // goes on.
            if (S_ISREG(st.st_mode)) return candidate;
        } else if (errno != ENOENT && errno != ENOTDIR) {
            // Any other error, such as denied access, ends the search instead of letting a file
            // further up take over.
            return std::nullopt;
        }
        const fs::path parent = dir.parent_path();
        // The parent of "/" is "/" itself and that of a single relative name is empty; without
        // both tests the loop would not end.
        if (parent.empty() || parent == dir) return std::nullopt;
        dir = parent;
    }
}

std::vector<fs::path> startup_env_files(const StartupPaths& paths) {
    // The order is the precedence, as the first file to set a name wins. One file may be listed
    // twice; its second load finds the names already set.
    std::vector<fs::path> files{paths.build_source_env};
    if (paths.working_dir) {
        if (auto f = find_upward(*paths.working_dir, ".env")) files.push_back(*f);
        const fs::path nested = fs::path(paths.native_folder_name) / ".env";
        if (auto f = find_upward(*paths.working_dir, nested)) files.push_back(*f);
    }
    if (paths.exe_path) {
        const fs::path folder = paths.exe_path->parent_path();
        const fs::path parent = folder.parent_path();
        // For /opt/app/bin/x this adds /opt/app/Resources/.env. A program directly under "/" has a
        // folder equal to its parent and adds nothing.
        if (!folder.empty() && !parent.empty() && parent != folder) {
            files.push_back(parent / "Resources" / ".env");
        }
    }
    return files;
}

void load_startup_env_files(const StartupPaths& paths) {
    for (const auto& file : startup_env_files(paths)) load_env_file(file);
}

StartupPaths default_startup_paths() {
    StartupPaths paths;
    paths.build_source_env = fs::path(ZEMLO_NATIVE_SOURCE_DIR) / ".env";
    paths.native_folder_name = "src";
    // With an error code the path queries report failure without throwing; the path then stays
    // unset and startup_env_files leaves out the files that depend on it.
    std::error_code ec;
    auto cwd = fs::current_path(ec);
    if (!ec) paths.working_dir = std::move(cwd);
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) paths.exe_path = std::move(exe);
    return paths;
}

}  // namespace zemlo::dotenv
