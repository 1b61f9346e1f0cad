/*
 * Builds the tray icon with its menu and turns its events into actions. install_tray creates the
 * items, then the menu from them, then the tray, each step taking over what the one before made.
 * Later events reach the two handlers, which show the bar, emit an update-check event or quit.
 */
#include "commands/tray.h"

#include <fmt/format.h>

#include "commands/placement.h"

namespace zemlo::commands {

Result<void> install_tray(const shell::AppHandle& app) {
    struct ItemSpec {
        const char* id;
        const char* label;
    };
    // The ids must match the comparisons in on_tray_menu_event; an unknown id does nothing there.
    const ItemSpec specs[] = {
        {"show-bar", "显示长条"}, {"check-update", "检查更新"}, {"quit", "退出"}};
    std::vector<shell::MenuItem> items;
    for (const auto& s : specs) {
        auto item = app->create_menu_item(s.id, s.label, true);
        if (!item) return make_error(fmt::format("创建「{}」失败: {}", s.label, item.error()));
        items.push_back(item.take());
    }
    auto menu = app->create_menu(std::move(items));
    if (!menu) return make_error(fmt::format("创建托盘菜单失败: {}", menu.error()));

    shell::TraySpec tray;
    tray.id = "zemlo-tray";
    tray.tooltip = "Zemlo";
    tray.menu = menu.take();
    // Keeps the left click free for on_tray_icon_event, which shows the bar.
    tray.menu_on_left_click = false;
    tray.on_menu_event = &on_tray_menu_event;
    tray.on_icon_event = &on_tray_icon_event;
    tray.icon = app->default_window_icon();
    if (auto r = app->build_tray(std::move(tray)); !r)
        return make_error(fmt::format("安装托盘失败: {}", r.error()));
    return {};
}

void on_tray_icon_event(const shell::AppHandle& app, const shell::TrayIconEvent& event) {
    using E = shell::TrayIconEvent;
    // Acting on the release alone keeps one click from showing the bar twice.
    if (event.kind == E::Kind::Click && event.button == E::Button::Left &&
        event.state == E::State::Up)
        show_bar(app);
}

void on_tray_menu_event(const shell::AppHandle& app, const std::string& item_id) {
    if (item_id == "show-bar") {
        show_bar(app);
    } else if (item_id == "check-update") {
        (void)app->emit("zemlo-manual-check-update", nullptr);
    } else if (item_id == "quit") {
        quit_app(app);
    }
}

void quit_app(const shell::AppHandle& app) {
    // The immediate exit is only the fallback for a request that fails.
    if (!app->request_exit(0)) app->exit_now(0);
}

}  // namespace zemlo::commands
