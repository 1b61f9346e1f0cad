#pragma once

// The access gate between the page and the shell: which commands a page may invoke, and the
// scopes that narrow what a granted service command may do. The grants themselves are data of
// the program's configuration.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zemlo::shell {

struct GrantScope {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;
};

using Scopes = std::vector<const GrantScope*>;

struct CommandGrant {
    bool local = true;           // page served from the program's own origin
    std::string remote_pattern;  // URL pattern when not local
    std::vector<std::string> window_patterns;
    std::vector<std::string> webview_patterns;
    std::optional<std::uint64_t> scope_id;
};

// The resolved access lists the page is checked against; read-only after start-up.
struct AccessAuthority {
    std::map<std::string, std::vector<CommandGrant>> allowed;  // keys in byte order
    std::map<std::string, std::vector<CommandGrant>> denied;
    std::map<std::uint64_t, GrantScope> command_scopes;
    std::map<std::string, GrantScope> global_scopes;
    bool app_access_list = false;
};

struct RequestOrigin {
    bool local = true;
    std::string url;  // the page's URL when not local
};

struct AccessDecision {
    bool allowed = false;
    std::string refusal;  // "Command {} not allowed by ACL" when refused
    Scopes scopes;        // command scopes of the matching grants, then the global scope
};

// The gate for one invoked command. Own commands from the local page pass without a lookup.
AccessDecision check_command_access(const AccessAuthority& acl, std::string_view command,
                                    std::string_view window_label, std::string_view webview_label,
                                    const RequestOrigin& origin);

// Whether the opener may open `url` (with an application named or not) under these scopes.
bool opener_url_allowed(const Scopes& scopes, std::string_view url, bool names_application);

// Glob match with `*` (any text) and `?` (one byte).
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace zemlo::shell
