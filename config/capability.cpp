#include "config/capability.h"

#include <algorithm>

#include <fmt/format.h>

namespace zemlo::config {
namespace {

struct ServiceCommands {
    const char* service;
    std::vector<const char*> commands;
};

// The bar window's grant: every service command the page may call, and nothing else.
const std::vector<ServiceCommands>& granted_commands() {
    static const std::vector<ServiceCommands> table = {
        {"app",
         {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
          "shell_version", "supports_multiple_windows", "version"}},
        {"autostart", {"disable", "enable", "is_enabled"}},
        {"clipboard-manager", {"read_text", "write_text"}},
        {"event", {"emit", "emit_to", "listen", "unlisten"}},
        {"global-shortcut", {"is_registered", "register", "unregister"}},
        {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
        {"menu",
         {"append",
          "create_default",
          "get",
          "insert",
          "is_checked",
          "is_enabled",
          "items",
          "new",
          "popup",
          "prepend",
          "remove",
          "remove_at",
          "set_accelerator",
          "set_as_app_menu",
          "set_as_help_menu_for_nsapp",
          "set_as_window_menu",
          "set_as_windows_menu_for_nsapp",
          "set_checked",
          "set_enabled",
          "set_icon",
          "set_text",
          "text"}},
        {"opener", {"open_url", "reveal_item_in_dir"}},
        {"path",
         {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
          "resolve_directory"}},
        {"process", {"exit", "restart"}},
        {"resources", {"close"}},
        {"tray",
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
          "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
          "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
        {"updater", {"check", "download", "download_and_install", "install"}},
        {"webview",
         {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
        {"window",
         {"activity_name",
          "available_monitors",
          "current_monitor",
          "cursor_position",
          "get_all_windows",
          "hide",
          "inner_position",
          "inner_size",
          "internal_toggle_maximize",
          "is_always_on_top",
          "is_closable",
          "is_decorated",
          "is_enabled",
          "is_focused",
          "is_fullscreen",
          "is_maximizable",
          "is_maximized",
          "is_minimizable",
          "is_minimized",
          "is_resizable",
          "is_visible",
          "monitor_from_point",
          "outer_position",
          "outer_size",
          "primary_monitor",
          "scale_factor",
          "scene_identifier",
          "set_focus",
          "set_max_size",
          "set_min_size",
          "set_position",
          "set_resizable",
          "set_size",
          "show",
          "start_dragging",
          "start_resize_dragging",
          "theme",
          "title",
          "unminimize"}},
    };
    return table;
}

bool pattern_matches(const nlohmann::json& entry, std::string_view url) {
    auto it = entry.find("url");
    return it != entry.end() && it->is_string() &&
           glob_match(it->get_ref<const std::string&>(), url);
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text) {
    size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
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

AccessAuthority build_access_authority() {
    AccessAuthority acl;
    std::vector<std::string> keys;
    for (const auto& svc : granted_commands())
        for (const char* cmd : svc.commands)
            keys.push_back(fmt::format("plugin:{}|{}", svc.service, cmd));
    std::sort(keys.begin(), keys.end());
    for (const auto& key : keys) {
        CommandGrant grant;
        grant.window_patterns = {"main"};
        acl.allowed[key].push_back(grant);
    }
    // Opening a link with a named browser is limited to web addresses.
    CommandGrant with_app;
    with_app.window_patterns = {"main"};
    with_app.scope_id = 1;
    acl.allowed["plugin:opener|open_url"].push_back(with_app);
    acl.command_scopes[1] = GrantScope{{nlohmann::json{{"url", "https://*"}, {"app", true}},
                                        nlohmann::json{{"url", "http://*"}, {"app", true}}},
                                       {}};
    acl.global_scopes["opener"] =
        GrantScope{{nlohmann::json{{"url", "mailto:*"}}, nlohmann::json{{"url", "tel:*"}},
                    nlohmann::json{{"url", "http://*"}}, nlohmann::json{{"url", "https://*"}}},
                   {}};
    return acl;
}

namespace {

bool grant_matches(const CommandGrant& g, std::string_view window_label,
                   std::string_view webview_label, const RequestOrigin& origin) {
    if (g.local != origin.local) return false;
    if (!g.local && !glob_match(g.remote_pattern, origin.url)) return false;
    bool window_ok = false;
    for (const auto& w : g.window_patterns) window_ok = window_ok || glob_match(w, window_label);
    if (!window_ok) return false;
    for (const auto& w : g.webview_patterns)
        if (!glob_match(w, webview_label)) return false;
    return true;
}

}  // namespace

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
    for (const auto& g : it->second) {
        if (!grant_matches(g, window_label, webview_label, origin)) continue;
        d.allowed = true;
        if (g.scope_id)
            if (auto s = acl.command_scopes.find(*g.scope_id); s != acl.command_scopes.end())
                d.scopes.push_back(&s->second);
    }
    if (!d.allowed) return refuse();
    if (is_service) {
        const auto service =
            command.substr(7, command.find('|') == std::string_view::npos ? std::string_view::npos
                                                                          : command.find('|') - 7);
        if (auto g = acl.global_scopes.find(std::string(service)); g != acl.global_scopes.end())
            d.scopes.push_back(&g->second);
    }
    return d;
}

bool opener_url_allowed(const std::vector<const GrantScope*>& scopes, std::string_view url,
                        bool names_application) {
    for (const auto* s : scopes)
        for (const auto& entry : s->deny)
            if (pattern_matches(entry, url)) return false;
    for (const auto* s : scopes) {
        for (const auto& entry : s->allow) {
            if (!pattern_matches(entry, url)) continue;
            const bool app_ok = entry.value("app", false);
            if (!names_application || app_ok) return true;
        }
    }
    return false;
}

}  // namespace zemlo::config
