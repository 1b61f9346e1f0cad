/*
 * Decides whether a page's command may run and which scopes go with it, from the access lists and
 * the caller's window, webview and origin alone; nothing is kept between calls. A matching deny
 * grant beats every allow grant, and a command without a matching grant is refused, except the
 * program's own commands from a local page while no access list covers them. The decision carries
 * its scopes in the form the opener's URL check takes, and there too a deny entry beats an allow
 * entry.
 */
#include "shell/gate.h"

#include <fmt/format.h>

namespace zemlo::shell {
namespace {

// An entry that is not an object, or has no string under `url`, matches nothing: it neither blocks
// nor opens a URL.
bool pattern_matches(const nlohmann::json& entry, std::string_view url) {
    auto it = entry.find("url");
    return it != entry.end() && it->is_string() &&
           glob_match(it->get_ref<const std::string&>(), url);
}

bool grant_matches(const CommandGrant& g, std::string_view window_label,
                   std::string_view webview_label, const RequestOrigin& origin) {
    if (g.local != origin.local) return false;
    if (!g.local && !glob_match(g.remote_pattern, origin.url)) return false;
    // One matching window pattern is enough; a grant without window patterns fits no window.
    bool window_ok = false;
    for (const auto& w : g.window_patterns) window_ok = window_ok || glob_match(w, window_label);
    if (!window_ok) return false;
    for (const auto& w : g.webview_patterns)
        if (!glob_match(w, webview_label)) return false;
    return true;
}

}  // namespace

// Matches without recursion by remembering only the latest `*`. On a mismatch that star takes one
// more byte and matching resumes behind it: "a*c" on "abbc" lets the star grow over both b's, then
// matches the c.
bool glob_match(std::string_view pattern, std::string_view text) {
    size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        // `*` is a wildcard before it is a character, also where the text holds a `*`.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

AccessDecision check_command_access(const AccessAuthority& acl, std::string_view command,
                                    std::string_view window_label, std::string_view webview_label,
                                    const RequestOrigin& origin) {
    AccessDecision d;
    const bool is_service = command.starts_with("plugin:");
    if (!is_service && !acl.app_access_list && origin.local) {
        d.allowed = true;
        return d;
    }
    const std::string key(command);
    const auto refuse = [&] {
        d.allowed = false;
        d.scopes.clear();
        d.refusal = fmt::format("Command {} not allowed by ACL", command);
        return d;
    };
    if (auto it = acl.denied.find(key); it != acl.denied.end())
        for (const auto& g : it->second)
            if (grant_matches(g, window_label, webview_label, origin)) return refuse();
    auto it = acl.allowed.find(key);
    if (it == acl.allowed.end()) return refuse();
    // Goes on after the first match, because each matching grant may add a scope. The pointers
    // lead into `acl`, which must outlive the decision.
    for (const auto& g : it->second) {
        if (!grant_matches(g, window_label, webview_label, origin)) continue;
        d.allowed = true;
        if (g.scope_id)
            if (auto s = acl.command_scopes.find(*g.scope_id); s != acl.command_scopes.end())
                d.scopes.push_back(&s->second);
    }
    if (!d.allowed) return refuse();
    if (is_service) {
        // The service name lies between the 7 bytes of "plugin:" and the bar: in
        // "plugin:clipboard-manager|read_text" the bar is at 24, which leaves 17 bytes,
        // "clipboard-manager". Without a bar the whole rest is the name.
        const auto service =
            command.substr(7, command.find('|') == std::string_view::npos ? std::string_view::npos
                                                                          : command.find('|') - 7);
        if (auto g = acl.global_scopes.find(std::string(service)); g != acl.global_scopes.end())
            d.scopes.push_back(&g->second);
    }
    return d;
}

bool opener_url_allowed(const Scopes& scopes, std::string_view url, bool names_application) {
    for (const auto* s : scopes)
        for (const auto& entry : s->deny)
            if (pattern_matches(entry, url)) return false;
    for (const auto* s : scopes) {
        for (const auto& entry : s->allow) {
            if (!pattern_matches(entry, url)) continue;
            // `value` needs an object, which the match above has ensured. A missing `app` counts
            // as false, so such an entry opens the URL only when no application is named.
            const bool app_ok = entry.value("app", false);
            if (!names_application || app_ok) return true;
        }
    }
    return false;
}

}  // namespace zemlo::shell
