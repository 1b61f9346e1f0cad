/*
 * Answers the page's menu calls from a table of items held in memory, since no menu is drawn. A
 * command name is matched to a member function through the table from `commands()`, and `run`
 * calls that function while holding the lock that guards the items and the id counter. An item
 * exists once `make_item` has stored it; later calls find it by `rid` through `item()`. A `rid`
 * that names nothing is answered with a default instead of an error.
 */
#include "shell/app_menu.h"

#include <fmt/format.h>

namespace zemlo::shell {
namespace {

// A member of the wrong type counts as missing, so `{"checked": "yes"}` gives the fallback. Every
// T other than bool takes the string branch.
template <class T>
T member_or(const nlohmann::json& object, const char* key, T fallback) {
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    if constexpr (std::is_same_v<T, bool>) {
        return it->is_boolean() ? it->get<bool>() : fallback;
    } else {
        return it->is_string() ? it->get<std::string>() : fallback;
    }
}

}  // namespace

// The commands that share `accept` are still listed by name, so the page gets null for them and
// not a refusal.
std::span<const AppMenuService::Command> AppMenuService::commands() {
    using S = AppMenuService;
    // Static storage keeps the array alive after the return; the span handed out only points to
    // it.
    static constexpr Command kMenuCommands[] = {
        {"new", &S::make_item},
        {"create_default", &S::make_item},
        {"text", &S::text},
        {"is_checked", &S::is_checked},
        {"is_enabled", &S::is_enabled},
        {"items", &S::items},
        {"set_text", &S::set_text},
        {"set_checked", &S::set_checked},
        {"set_enabled", &S::set_enabled},
        // Kept for the page's menu code; there is no menu bar to change.
        {"append", &S::accept},
        {"prepend", &S::accept},
        {"insert", &S::accept},
        {"remove", &S::accept},
        {"remove_at", &S::accept},
        {"get", &S::accept},
        {"popup", &S::accept},
        {"set_accelerator", &S::accept},
        {"set_icon", &S::accept},
        {"set_as_app_menu", &S::accept},
        {"set_as_window_menu", &S::accept},
        {"set_as_help_menu_for_nsapp", &S::accept},
        {"set_as_windows_menu_for_nsapp", &S::accept},
    };
    return kMenuCommands;
}

void AppMenuService::run(const Command& command, InvokeCall& call, const Scopes&) {
    const ArgReader args(command.name, call.payload);
    std::lock_guard lock(mu_);
    // The bodies touch `items_` and `next_rid_` without locking, relying on the lock taken here.
    // None of them may lock `mu_` again, because a std::mutex is not recursive.
    answer(call, (this->*command.body)(args));
}

Answer AppMenuService::make_item(const ArgReader& args) {
    const auto options = ZTRY(args.optional_json("options")).value_or(nlohmann::json::object());
    // Options that are not an object are treated as `{}`. The conditional yields a temporary in
    // both cases, and the reference keeps it alive to the end of the function.
    const nlohmann::json& o = options.is_object() ? options : nlohmann::json::object();
    // Taken before the id, because the default id is built from it: the first item gets rid 1 and,
    // without an id of its own, "zemlo-menu-1".
    const std::int64_t rid = next_rid_++;
    const auto id = member_or<std::string>(o, "id", fmt::format("zemlo-menu-{}", rid));
    items_[rid] = Item{member_or<std::string>(o, "text", ""), member_or(o, "checked", false),
                       member_or(o, "enabled", true)};
    return nlohmann::ordered_json::array({rid, id});
}

Result<AppMenuService::Item*> AppMenuService::item(const ArgReader& args) {
    // A missing `rid` becomes 0, which matches no item because numbering starts at 1. The pointer
    // given back stays valid when items are added, as map nodes do not move, but it may be used
    // only under the lock.
    const auto rid = ZTRY(args.optional_i64("rid")).value_or(0);
    const auto it = items_.find(rid);
    return it == items_.end() ? nullptr : &it->second;
}

Answer AppMenuService::text(const ArgReader& args) {
    const Item* found = ZTRY(item(args));
    return nlohmann::ordered_json(found ? found->text : "");
}

Answer AppMenuService::is_checked(const ArgReader& args) {
    const Item* found = ZTRY(item(args));
    return nlohmann::ordered_json(found && found->checked);
}

Answer AppMenuService::is_enabled(const ArgReader& args) {
    const Item* found = ZTRY(item(args));
    // An unknown item counts as enabled, the same default a new item gets.
    return nlohmann::ordered_json(!found || found->enabled);
}

Answer AppMenuService::items(const ArgReader&) {
    return nlohmann::ordered_json::array();
}

Answer AppMenuService::set_text(const ArgReader& args) {
    // The text is read only once the item is found; a missing text clears the stored one.
    if (Item* found = ZTRY(item(args))) found->text = ZTRY(args.optional_text("text")).value_or("");
    return nlohmann::ordered_json();
}

Answer AppMenuService::set_checked(const ArgReader& args) {
    if (Item* found = ZTRY(item(args)))
        found->checked = ZTRY(args.optional_bool("checked")).value_or(false);
    return nlohmann::ordered_json();
}

Answer AppMenuService::set_enabled(const ArgReader& args) {
    if (Item* found = ZTRY(item(args)))
        found->enabled = ZTRY(args.optional_bool("enabled")).value_or(true);
    return nlohmann::ordered_json();
}

Answer AppMenuService::accept(const ArgReader&) {
    return nlohmann::ordered_json();
}

}  // namespace zemlo::shell
