/*
 * Finds which of a fixed list of browsers are installed and reports them as JSON. For each row the
 * registry is asked first, then the usual install folders, and a path is accepted only when the
 * probe says it is a file. All system access goes through the probe passed in.
 */
#include "shell/browsers.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/json.h"
#include "core/text.h"

namespace zemlo::shell {

const std::vector<KnownBrowser>& KNOWN_BROWSERS() {
    static const std::vector<KnownBrowser> rows = {
        {"edge", "Edge", "msedge.exe", {"Microsoft\\Edge\\Application\\msedge.exe"}},
        {"chrome", "Chrome", "chrome.exe", {"Google\\Chrome\\Application\\chrome.exe"}},
        {"firefox", "Firefox", "firefox.exe", {"Mozilla Firefox\\firefox.exe"}},
    };
    return rows;
}

namespace {

// Strips every quote at either end, paired or not, as registry paths are often stored quoted.
std::string_view trim_quotes(std::string_view s) {
    while (!s.empty() && s.front() == '"') s.remove_prefix(1);
    while (!s.empty() && s.back() == '"') s.remove_suffix(1);
    return s;
}

// Adds a separator only when the base lacks one, so "C:\" and "C:" both give a single backslash.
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
            // Joins a surrogate pair: D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            // The second unit is then skipped.
            c = 0x10000 + ((c - 0xD800) << 10) + (d[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        text::append_utf8(out, c);
    }
    while (!out.empty() && out.back() == '\0') out.pop_back();
    // The trailing NULs are gone by now, so only those between the strings become line feeds and
    // none is left at the end.
    if (v.type == RegistryType::MultiString)
        for (char& ch : out)
            if (ch == '\0') ch = '\n';
    return out;
}

std::optional<std::string> find_installed_browser(const KnownBrowser& row, BrowserProbe& probe) {
    // On 64-bit Windows the entries of 32-bit programs are kept under WOW6432Node, so both places
    // are asked.
    const std::string subkeys[] = {
        fmt::format("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\{}", row.executable),
        fmt::format("SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\{}",
                    row.executable),
    };
    std::optional<std::string> candidate;
    // The user's own entries come before the machine's, and the first usable text ends the search.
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
            // Copied because `trimmed` points into `raw`, which ends with this pass of the loop.
            candidate = std::string(trimmed);
            break;
        }
        if (candidate) break;
    }
    // Only the one candidate is tested. If it is not a file, the search goes on in the install
    // folders and not in the remaining registry entries.
    if (candidate && probe.path_kind(*candidate) == PathKind::File) return candidate;

    for (const char* var : {"ProgramFiles", "ProgramFiles(x86)", "LOCALAPPDATA"}) {
        auto base = probe.env(var);
        // An unset, empty or non-UTF-8 folder is skipped, so no path is built from it.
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
        // A browser that is not found is left out; with none found the result is an empty array.
        if (!app) continue;
        nlohmann::ordered_json item;
        item["id"] = row.id;
        item["label"] = row.label;
        item["app"] = *app;
        out.push_back(std::move(item));
    }
    return json::compact(out);
}

}  // namespace zemlo::shell
