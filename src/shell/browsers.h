#pragma once

// The lookup of installed browsers over a probe of the system, so it runs the same against a
// table in tests.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemlo::shell {

struct KnownBrowser {
    std::string_view id;
    std::string_view label;
    std::string_view executable;
    std::vector<std::string_view> install_paths;  // relative to a base folder, "\" separated
};

const std::vector<KnownBrowser>& KNOWN_BROWSERS();

enum class RegistryRoot { CurrentUser, LocalMachine };
enum class RegistryType { None, String, ExpandString, MultiString, Other };
enum class PathKind { Missing, File, Folder, Unreadable };

struct RegistryValue {
    RegistryType type = RegistryType::None;
    std::u16string data;  // UTF-16 as stored, NULs included
};

// What the lookup needs of the system: registry reads, the environment and file attributes.
class BrowserProbe {
public:
    virtual ~BrowserProbe() = default;
    // The default value of root\subkey, or nothing when the key or value cannot be read.
    virtual std::optional<RegistryValue> read_default_value(RegistryRoot root,
                                                            const std::string& subkey) = 0;
    virtual std::optional<std::string> env(const char* name) = 0;
    virtual PathKind path_kind(const std::string& path) = 0;
};

std::optional<std::string> find_installed_browser(const KnownBrowser& row, BrowserProbe& probe);

// The compact JSON array of the browsers found, in table order.
std::string list_installed_browsers_json(BrowserProbe& probe);

// Registry text as the lookup reads it: UTF-16 to UTF-8 (lone surrogates become U+FFFD), trailing
// NULs dropped, remaining NULs of a multi-string as line feeds.
std::string registry_text(const RegistryValue& v);

}  // namespace zemlo::shell
