/*
 * Turns a table of services and their commands into the access lists for the window labelled
 * "main". Each table entry becomes a key of the form "plugin:service|command" with one grant that
 * sets no scope. After that, the opener's open_url gets a second grant tied to a numbered scope,
 * and the opener service as a whole gets a list of address patterns. To let the page call another
 * command, add it to the table.
 */
#include "config/capability.h"

#include <algorithm>

#include <fmt/format.h>

namespace zemlo::config {
namespace {

// Holds bare pointers, which is fine for the string literals used here because they live as long
// as the program. Text built at run time would need an owner elsewhere.
struct ServiceCommands {
    const char* service;
    std::vector<const char*> commands;
};

// The bar window's grant: every service command the page may call, and nothing else.
const std::vector<ServiceCommands>& granted_commands() {
    // Built on the first call and kept for the life of the program, so the reference returned
    // below stays valid.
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
          "set_shown_area",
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

}  // namespace

shell::AccessAuthority build_access_authority() {
    shell::AccessAuthority acl;
    std::vector<std::string> keys;
    // The service is part of the key, so equal command names stay apart: is_enabled gives
    // "plugin:autostart|is_enabled", "plugin:menu|is_enabled" and "plugin:window|is_enabled".
    for (const auto& svc : granted_commands())
        for (const char* cmd : svc.commands)
            keys.push_back(fmt::format("plugin:{}|{}", svc.service, cmd));
    std::sort(keys.begin(), keys.end());
    for (const auto& key : keys) {
        // scope_id keeps its default here, unlike in the opener's extra grant below. A command
        // listed twice under one service would get two equal grants, since each key appends to its
        // list.
        shell::CommandGrant grant;
        grant.window_patterns = {"main"};
        acl.allowed[key].push_back(grant);
    }
    // Opening a link with a named browser is limited to web addresses.
    shell::CommandGrant with_app;
    with_app.window_patterns = {"main"};
    // This number is the link to the scope: it must equal the index used in command_scopes below,
    // and another scoped grant with different patterns needs a number of its own.
    with_app.scope_id = 1;
    // The loop has already put an unscoped grant under this key, so the list now holds two, with
    // the scoped one last. The key must be spelled exactly as the loop builds it, or the grant
    // would land under a different command.
    acl.allowed["plugin:opener|open_url"].push_back(with_app);
    acl.command_scopes[1] = shell::GrantScope{{nlohmann::json{{"url", "https://*"}, {"app", true}},
                                               nlohmann::json{{"url", "http://*"}, {"app", true}}},
                                              {}};
    // This map is keyed by the bare service name, not by a command key. Its patterns also include
    // mailto and tel addresses, which the scope with `app` above leaves out, so a named browser is
    // listed for web addresses only.
    acl.global_scopes["opener"] = shell::GrantScope{
        {nlohmann::json{{"url", "mailto:*"}}, nlohmann::json{{"url", "tel:*"}},
         nlohmann::json{{"url", "http://*"}}, nlohmann::json{{"url", "https://*"}}},
        {}};
    return acl;
}

}  // namespace zemlo::config
