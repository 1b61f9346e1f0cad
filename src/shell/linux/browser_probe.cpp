/*
 * Lets a browser lookup phrased as Windows registry reads run on Linux, by answering it from the
 * file system. A read is reduced to the executable name at the end of the key; that name selects a
 * list of Linux program names or of full install paths, and the first one found on disk goes back
 * as a UTF-16 string value. Both searches judge their candidates with path_kind, which also
 * answers the caller's own path questions. Results are not cached, so a browser installed
 * meanwhile shows up in the next answer.
 */
#include "shell/linux/browser_probe.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "core/text.h"

namespace zemlo::shell {
namespace {

// Continuation bytes are read without bounds checks, so the text has to pass through lossy_utf8
// first.
std::u16string utf16_of(std::string_view utf8) {
    std::u16string out;
    const std::string valid = text::lossy_utf8(utf8);
    for (size_t i = 0; i < valid.size();) {
        const auto b = static_cast<unsigned char>(valid[i]);
        const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // The mask keeps the payload bits of the lead byte: for E2 82 AC the length is 3 and the
        // mask 0x0F, and c grows from 0x2 over 0x82 to 0x20AC.
        char32_t c = len == 1 ? b : b & (0x7F >> len);
        for (int k = 1; k < len; ++k)
            c = (c << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
        i += len;
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which splits into the pair D83D DE00.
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
        // Without a backslash rfind gives npos, and npos + 1 wraps to 0, so the whole key is taken
        // as the name.
        const auto exe = subkey.substr(subkey.rfind('\\') + 1);
        if (subkey.find("WOW6432Node") != std::string::npos) return std::nullopt;
        const auto* names = linux_names(exe);
        if (names == nullptr) return std::nullopt;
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
        if (::stat(path.c_str(), &st) != 0)
            return errno == ENOENT ? PathKind::Missing : PathKind::Unreadable;
        if (S_ISDIR(st.st_mode)) return PathKind::Folder;
        // A file without the owner's execute bit counts as missing, so both searches pass over it
        // and try the next candidate.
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
        // Names form the outer loop, so their order outranks that of the PATH: google-chrome in
        // the last folder wins over chromium in the first.
        for (const auto& name : names) {
            std::string_view rest(path);
            while (!rest.empty()) {
                const auto colon = rest.find(':');
                const std::string dir(rest.substr(0, colon));
                rest =
                    colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
                // An empty or relative entry would make the answer depend on the current folder.
                if (dir.empty() || dir.front() != '/') continue;
                const std::string candidate = std::string(dir).append("/").append(name);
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
        // Firefox is the fallback branch; this holds because read_default_value has already turned
        // away names that linux_names does not know.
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

}  // namespace zemlo::shell
