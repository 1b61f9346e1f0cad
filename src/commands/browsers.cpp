/*
 * Finds which of the known browsers are installed and lists them as JSON with their paths. For
 * each table row the search asks a BrowserProbe for App Paths registry values first, then tries
 * install folders named by environment variables, and accepts a path only if the probe calls it a
 * file. SystemProbe answers the same questions on Linux: registry reads become searches of PATH
 * and fixed folders, returned as UTF-16 registry text that registry_text turns back into UTF-8.
 * The search logic therefore needs no platform branches.
 */
#include "commands/browsers.h"

#include <sys/stat.h>

#include <cstdlib>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/json.h"
#include "core/text.h"

namespace zemlo::commands {

const std::vector<KnownBrowser>& KNOWN_BROWSERS() {
    // Row order is the order of the JSON list; the executable name is also what SystemProbe
    // matches, so the two must change together.
    static const std::vector<KnownBrowser> rows = {
        {"edge", "Edge", "msedge.exe", {"Microsoft\\Edge\\Application\\msedge.exe"}},
        {"chrome", "Chrome", "chrome.exe", {"Google\\Chrome\\Application\\chrome.exe"}},
        {"firefox", "Firefox", "firefox.exe", {"Mozilla Firefox\\firefox.exe"}},
    };
    return rows;
}

namespace {

// Expects a code point up to 0x10FFFF that is no surrogate; registry_text sees to both. U+20AC,
// for instance, becomes E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string_view trim_quotes(std::string_view s) {
    while (!s.empty() && s.front() == '"') s.remove_prefix(1);
    while (!s.empty() && s.back() == '"') s.remove_suffix(1);
    return s;
}

std::string join_path(const std::string& base, std::string_view relative) {
    if (!base.empty() && (base.back() == '\\' || base.back() == '/'))
        return base + std::string(relative);
    return base + "\\" + std::string(relative);
}

}  // namespace

std::string registry_text(const RegistryValue& v) {
    std::string out;
    const auto& d = v.data;
    for (size_t i = 0; i < d.size(); ++i) {
        char32_t c = d[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < d.size() && d[i + 1] >= 0xDC00 &&
            d[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the extra step of `i`
            // keeps the low half from being read again.
            c = 0x10000 + ((c - 0xD800) << 10) + (d[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form, so the replacement character
            // stands in.
            c = 0xFFFD;
        }
        append_utf8(out, c);
    }
    while (!out.empty() && out.back() == '\0') out.pop_back();
    // Trailing NULs are already gone, so only separators are left: "a\0b\0\0" becomes "a\nb" with
    // no newline at its end.
    if (v.type == RegistryType::MultiString)
        for (char& ch : out)
            if (ch == '\0') ch = '\n';
    return out;
}

std::optional<std::string> find_installed_browser(const KnownBrowser& row, BrowserProbe& probe) {
    const std::string subkeys[] = {
        fmt::format("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\{}", row.executable),
        fmt::format("SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\{}",
                    row.executable),
    };
    std::optional<std::string> candidate;
    // The user's entries go before the machine's, and the first non-blank text ends the lookup.
    for (RegistryRoot root : {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine}) {
        for (const auto& subkey : subkeys) {
            auto value = probe.read_default_value(root, subkey);
            if (!value) continue;
            if (value->type != RegistryType::String && value->type != RegistryType::ExpandString &&
                value->type != RegistryType::MultiString)
                continue;
            const std::string raw = registry_text(*value);
            const std::string_view trimmed = trim_quotes(text::trim(raw));
            if (trimmed.empty()) continue;
            candidate = std::string(trimmed);
            break;
        }
        if (candidate) break;
    }
    // A registry path that is not a file leads on to the install folders, not to further registry
    // values.
    if (candidate && probe.path_kind(*candidate) == PathKind::File) return candidate;

    for (const char* var : {"ProgramFiles", "ProgramFiles(x86)", "LOCALAPPDATA"}) {
        auto base = probe.env(var);
        // An empty base would make the joined path start at the root, so it is skipped like an
        // unset one.
        if (!base || base->empty() || !text::is_valid_utf8(*base)) continue;
        for (auto relative : row.install_paths) {
            const std::string joined = join_path(*base, relative);
            if (probe.path_kind(joined) == PathKind::File) return joined;
        }
    }
    return std::nullopt;
}

std::string list_installed_browsers_json(BrowserProbe& probe) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& row : KNOWN_BROWSERS()) {
        auto app = find_installed_browser(row, probe);
        if (!app) continue;
        nlohmann::ordered_json item;
        item["id"] = row.id;
        item["label"] = row.label;
        item["app"] = *app;
        out.push_back(std::move(item));
    }
    return json::compact(out);
}

namespace {

std::u16string utf16_of(std::string_view utf8) {
    std::u16string out;
    // Repairing first means each lead byte has its continuation bytes, so the reads at i + k stay
    // inside the string.
    const std::string valid = text::lossy_utf8(utf8);
    for (size_t i = 0; i < valid.size();) {
        const auto b = static_cast<unsigned char>(valid[i]);
        const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // The mask strips the length marker from the lead byte: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four.
        char32_t c = len == 1 ? b : b & (0x7F >> len);
        for (int k = 1; k < len; ++k)
            c = (c << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
        i += len;
        if (c >= 0x10000) {
            // The reverse of registry_text: 0x1F600 leaves 0xF600, which splits into D83D and
            // DE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

class SystemProbe final : public BrowserProbe {
public:
    std::optional<RegistryValue> read_default_value(RegistryRoot root,
                                                    const std::string& subkey) override {
        const auto exe = subkey.substr(subkey.rfind('\\') + 1);
        // find_installed_browser asks for both subkeys; answering only the plain one keeps the
        // same search from running twice.
        if (subkey.find("WOW6432Node") != std::string::npos) return std::nullopt;
        const auto* names = linux_names(exe);
        if (names == nullptr) return std::nullopt;
        // CurrentUser is asked first, so a browser on PATH wins over one in the fixed folders.
        std::optional<std::string> found =
            root == RegistryRoot::CurrentUser ? on_path(*names) : in_install_folders(exe);
        if (!found) return std::nullopt;
        RegistryValue v{RegistryType::String, utf16_of(*found)};
        v.data.push_back(u'\0');
        return v;
    }

    std::optional<std::string> env(const char* name) override {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    }

    PathKind path_kind(const std::string& path) override {
        struct stat st {};
        // stat follows links, so a link is judged by its target and a dangling one is Missing.
        if (::stat(path.c_str(), &st) != 0)
            return errno == ENOENT ? PathKind::Missing : PathKind::Unreadable;
        if (S_ISDIR(st.st_mode)) return PathKind::Folder;
        // Anything but a folder counts as a file once its owner may execute it; without that bit
        // it is Missing.
        return (st.st_mode & S_IXUSR) ? PathKind::File : PathKind::Missing;
    }

private:
    static const std::vector<std::string>* linux_names(const std::string& exe) {
        static const std::vector<std::string> edge = {"microsoft-edge", "microsoft-edge-stable"};
        static const std::vector<std::string> chrome = {"google-chrome", "google-chrome-stable",
                                                        "chromium", "chromium-browser"};
        static const std::vector<std::string> firefox = {"firefox", "firefox-esr"};
        if (exe == "msedge.exe") return &edge;
        if (exe == "chrome.exe") return &chrome;
        if (exe == "firefox.exe") return &firefox;
        return nullptr;
    }

    std::optional<std::string> on_path(const std::vector<std::string>& names) {
        const char* path = std::getenv("PATH");
        if (path == nullptr) return std::nullopt;
        // Names are the outer loop: google-chrome in the last folder of PATH wins over chromium in
        // the first.
        for (const auto& name : names) {
            std::string_view rest(path);
            while (!rest.empty()) {
                const auto colon = rest.find(':');
                const std::string dir(rest.substr(0, colon));
                rest =
                    colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
                // Empty and relative entries are passed over, so a path found here is absolute.
                if (dir.empty() || dir.front() != '/') continue;
                const std::string candidate = dir + "/" + name;
                if (path_kind(candidate) == PathKind::File) return candidate;
            }
        }
        return std::nullopt;
    }

    std::optional<std::string> in_install_folders(const std::string& exe) {
        static const std::vector<std::string> edge = {"/opt/microsoft/msedge/msedge"};
        static const std::vector<std::string> chrome = {"/opt/google/chrome/chrome",
                                                        "/usr/lib/chromium/chromium"};
        static const std::vector<std::string> firefox = {"/usr/lib/firefox/firefox",
                                                         "/usr/lib/firefox-esr/firefox-esr"};
        // Any name but the first two gets the Firefox list, so linux_names must have accepted
        // `exe` beforehand.
        const auto& list = exe == "msedge.exe" ? edge : exe == "chrome.exe" ? chrome : firefox;
        for (const auto& p : list)
            if (path_kind(p) == PathKind::File) return p;
        return std::nullopt;
    }
};

}  // namespace

BrowserProbe& system_browser_probe() {
    static SystemProbe probe;
    return probe;
}

}  // namespace zemlo::commands
