/*
 * Turns start at login on and off by writing or deleting a desktop entry in the autostart folder,
 * and tells whether it is on by reading that entry back. Writing applies two layers of quoting to
 * the command line and reading undoes both to compare the program with the service's executable,
 * so the two sides must change together. Nothing is cached: an edit made to the file by another
 * program counts at the next query.
 */
#include "shell/linux/autostart.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "core/env.h"
#include "core/text.h"

namespace zemlo::shell {
namespace {

// Tested before a further block is added, so the text can pass the limit by at most one 4096-byte
// buffer.
constexpr std::size_t kEntryLimit = std::size_t{64} * 1024;

// Reads errno, so call it straight after the failed call, before anything else can change the
// value.
Error sys_error(std::string_view what, const std::string& path) {
    return make_error(fmt::format("{} {}: {}", what, path, std::strerror(errno)));
}

bool has_control_characters(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// The escapes of a string value: backslash, line feed, tab, carriage return.
std::string escape_value(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Reverses escape_value and also accepts \s for a space. An unknown escape keeps both characters,
// and a lone backslash at the end stays.
std::string unescape_value(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char next = s[++i];
        switch (next) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                out += '\\', out += next;
        }
    }
    return out;
}

// The program an Exec value starts: its first argument, unquoted.
std::string exec_program(std::string_view exec) {
    // The layers come off in the reverse order of desktop_exec_argument: value escapes first, then
    // quotes, then doubled percent signs.
    const std::string value = unescape_value(exec);
    std::string program;
    std::size_t i = 0;
    if (!value.empty() && value.front() == '"') {
        for (i = 1; i < value.size() && value[i] != '"'; ++i) {
            // Inside quotes a backslash is dropped only before a double quote, backquote, dollar
            // sign or backslash; before others it is part of the name.
            if (value[i] == '\\' && i + 1 < value.size() &&
                std::strchr("\"`$\\", value[i + 1]) != nullptr)
                ++i;
            program += value[i];
        }
    } else {
        // Unquoted, the program ends at the first blank; without one, substr takes the whole
        // value.
        program = value.substr(0, value.find_first_of(" \t"));
    }
    std::string out;
    for (i = 0; i < program.size(); ++i) {
        out += program[i];
        // Skips the second of two percent signs, so "a%%b" gives "a%b"; a single one stays.
        if (program[i] == '%' && i + 1 < program.size() && program[i + 1] == '%') ++i;
    }
    return out;
}

struct EntryKeys {
    std::optional<std::string> exec, hidden, gnome_enabled;
};

// Values come back trimmed but still escaped; a missing key stays nullopt, which differs from an
// empty value.
EntryKeys read_entry_keys(std::string_view text) {
    EntryKeys keys;
    bool in_entry = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Keys count only inside this group, so an Exec line of another group in the same file
            // is ignored.
            in_entry = line == "[Desktop Entry]";
            continue;
        }
        const auto eq = line.find('=');
        if (!in_entry || eq == std::string_view::npos) continue;
        const std::string_view key = text::trim(line.substr(0, eq));
        const std::string value(text::trim(line.substr(eq + 1)));
        // The first occurrence counts, as for every reader of these files.
        if (key == "Exec" && !keys.exec) keys.exec = value;
        if (key == "Hidden" && !keys.hidden) keys.hidden = value;
        if (key == "X-GNOME-Autostart-enabled" && !keys.gnome_enabled) keys.gnome_enabled = value;
    }
    return keys;
}

Result<void> make_folder(const std::string& path) {
    // Makes one level only, so the parent must exist; enable therefore makes the configuration
    // folder before the autostart folder.
    if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return ok();
    return sys_error("cannot create", path);
}

Result<void> write_all(int fd, std::string_view data, const std::string& path) {
    // write may take only part of the data or be interrupted by a signal, so it repeats until
    // nothing is left.
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return sys_error("cannot write", path);
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return ok();
}

}  // namespace

// Relative paths in either variable are ignored, since they would depend on the working directory.
// The account's home folder is the last resort; a home of /home/u gives /home/u/.config.
Result<std::string> default_config_folder() {
    if (auto xdg = env::raw("XDG_CONFIG_HOME"); xdg && xdg->starts_with('/')) return *xdg;
    std::string home = env::raw("HOME").value_or("");
    if (!home.starts_with('/')) {
        const passwd* pw = ::getpwuid(::getuid());
        if (pw == nullptr || pw->pw_dir == nullptr || pw->pw_dir[0] != '/')
            return make_error("cannot find the home folder");
        home = pw->pw_dir;
    }
    return home + "/.config";
}

// Quotes for the command line first, then escapes the result as a string value. So a$b becomes
// "a\$b" and then "a\\$b", and 50% becomes "50%%", because a single percent sign would start a
// field code.
std::string desktop_exec_argument(std::string_view arg) {
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return escape_value(quoted);
}

AutostartService::AutostartService(std::string config_folder, std::string executable,
                                   std::string entry_name, std::vector<std::string> args)
    : config_folder_(std::move(config_folder)),
      executable_(std::move(executable)),
      entry_name_(std::move(entry_name)),
      args_(std::move(args)) {}

std::span<const AutostartService::Command> AutostartService::commands() {
    static constexpr Command kAutostartCommands[] = {
        {"is_enabled",
         [](const AutostartService& s) -> Answer {
             return nlohmann::ordered_json(ZTRY(s.is_enabled()));
         }},
        {"enable", [](const AutostartService& s) { return done(s.enable()); }},
        {"disable", [](const AutostartService& s) { return done(s.disable()); }},
    };
    return kAutostartCommands;
}

void AutostartService::run(const Command& command, InvokeCall& call, const Scopes&) {
    answer(call, command.body(*this));
}

std::string AutostartService::entry_path() const {
    // The file name is fixed and does not depend on entry_name_, so renaming the entry still finds
    // the same file.
    return config_folder_ + "/autostart/zemlo.desktop";
}

std::string AutostartService::entry_text() const {
    std::string exec = desktop_exec_argument(executable_);
    for (const auto& a : args_) exec += " " + desktop_exec_argument(a);
    return fmt::format(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Version=1.0\n"
        "Name={}\n"
        "Exec={}\n"
        "Terminal=false\n"
        "X-GNOME-Autostart-enabled=true\n",
        escape_value(entry_name_), exec);
}

Result<bool> AutostartService::is_enabled() const {
    if (config_folder_.empty()) return false;
    const std::string path = entry_path();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file or folder means the start is off, not that the query failed.
        if (errno == ENOENT || errno == ENOTDIR) return false;
        return sys_error("cannot read", path);
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || text.size() > kEntryLimit) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    const EntryKeys keys = read_entry_keys(text);
    // Only the program is compared, not its arguments. An entry for a copy at another path counts
    // as off, and enable would then replace it.
    if (!keys.exec || exec_program(*keys.exec) != executable_) return false;
    // Either key can switch off an entry that is still present; both are compared exactly, in
    // lower case.
    if (keys.hidden && *keys.hidden == "true") return false;
    if (keys.gnome_enabled && *keys.gnome_enabled == "false") return false;
    return true;
}

Result<void> AutostartService::enable() const {
    if (config_folder_.empty()) return make_error("cannot find the configuration folder");
    // An absolute path does not depend on the working directory at login.
    if (!executable_.starts_with('/') || has_control_characters(executable_))
        return make_error(fmt::format("cannot start {} at login", executable_));
    const std::string folder = config_folder_ + "/autostart";
    ZTRY(make_folder(config_folder_));
    ZTRY(make_folder(folder));

    // Placed in the target's own folder so that rename stays within one file system and replaces
    // the entry in one step; a reader sees the old text or the new, not half of it.
    std::string temp = folder + "/.zemlo.desktop.XXXXXX";
    // Replaces the X characters in `temp` itself, so rename and unlink below use the real name.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // O_EXCL, mode 0600
    if (fd < 0) return sys_error("cannot create", temp);
    auto written = write_all(fd, entry_text(), temp);
    // Flushed before the rename, so that after a crash the final name does not stand for data not
    // yet on disk.
    if (written.ok() && ::fsync(fd) != 0) written = sys_error("cannot write", temp);
    ::close(fd);
    const std::string path = entry_path();
    if (written.ok() && ::rename(temp.c_str(), path.c_str()) != 0)
        written = sys_error("cannot replace", path);
    // After any failure the temporary file is removed and the earlier entry is left in place.
    if (!written.ok()) ::unlink(temp.c_str());
    return written;
}

Result<void> AutostartService::disable() const {
    if (config_folder_.empty()) return ok();
    const std::string path = entry_path();
    // An entry that is already gone counts as success, so disabling twice is fine.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return sys_error("cannot remove", path);
    return ok();
}

}  // namespace zemlo::shell
