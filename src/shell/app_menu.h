#pragma once

// The menu service ("plugin:menu|…"). The bar is a frameless window without a menu bar, and the
// tray builds its own menu natively, so the page's application menu is never drawn: this service
// takes the page's menu calls and keeps just enough of each item to answer them consistently.

#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>

#include "core/args.h"
#include "shell/service.h"

namespace zemlo::shell {

// Commands and answers (the `rid` argument names an item made by `new`):
//   new, create_default   {kind?, options?: {id?, text?, checked?, enabled?}}   [rid, id]
//   text                  {rid}             the item's text ("" when unknown)
//   is_checked            {rid}             bool
//   is_enabled            {rid}             bool (true when unknown)
//   items                 {rid}             []
//   set_text {rid, text}, set_checked {rid, checked}, set_enabled {rid, enabled}   null
//   append, prepend, insert, remove, remove_at, get, popup, set_accelerator, set_icon,
//   set_as_app_menu, set_as_window_menu, set_as_help_menu_for_nsapp,
//   set_as_windows_menu_for_nsapp     null
class AppMenuService final : public TableService<AppMenuService> {
public:
    std::string_view name() const override { return "menu"; }

private:
    friend TableService;
    struct Item {
        std::string text;
        bool checked = false;
        bool enabled = true;
    };
    struct Command {
        std::string_view name;
        Answer (AppMenuService::*body)(const ArgReader& args);
    };
    static std::span<const Command> commands();
    void run(const Command& command, InvokeCall& call, const Scopes& scopes);

    Answer make_item(const ArgReader& args);
    Answer text(const ArgReader& args);
    Answer is_checked(const ArgReader& args);
    Answer is_enabled(const ArgReader& args);
    Answer items(const ArgReader& args);
    Answer set_text(const ArgReader& args);
    Answer set_checked(const ArgReader& args);
    Answer set_enabled(const ArgReader& args);
    Answer accept(const ArgReader& args);
    // The item `rid` names, or none.
    Result<Item*> item(const ArgReader& args);

    std::mutex mu_;
    std::int64_t next_rid_ = 1;
    std::map<std::int64_t, Item> items_;
};

}  // namespace zemlo::shell
