#include "shell/app_menu.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "core/args.h"
#include "core/json.h"

namespace zemlo::shell {
namespace {

constexpr std::array<std::string_view, 13> kAcceptedOnly = {
    "append",
    "prepend",
    "insert",
    "remove",
    "remove_at",
    "get",
    "popup",
    "set_accelerator",
    "set_icon",
    "set_as_app_menu",
    "set_as_window_menu",
    "set_as_help_menu_for_nsapp",
    "set_as_windows_menu_for_nsapp",
};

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

bool AppMenuService::handle(std::string_view command, InvokeCall& call,
                            const std::vector<const config::GrantScope*>&) {
    const bool known =
        command == "new" || command == "create_default" || command == "text" ||
        command == "is_checked" || command == "is_enabled" || command == "items" ||
        command == "set_text" || command == "set_checked" || command == "set_enabled" ||
        std::find(kAcceptedOnly.begin(), kAcceptedOnly.end(), command) != kAcceptedOnly.end();
    if (!known) return false;
    auto answer = run(command, call);
    if (answer.ok()) {
        call.resolver.resolve_json(json::compact(answer.value()));
    } else {
        call.resolver.reject(answer.error());
    }
    return true;
}

Result<nlohmann::json> AppMenuService::run(std::string_view command, const InvokeCall& call) {
    const ArgReader args(command, call.payload);
    std::lock_guard lock(mu_);
    if (command == "new" || command == "create_default") {
        const auto options = ZTRY(args.optional_json("options")).value_or(nlohmann::json::object());
        const nlohmann::json& o = options.is_object() ? options : nlohmann::json::object();
        const std::int64_t rid = next_rid_++;
        const std::string id = member_or<std::string>(o, "id", fmt::format("zemlo-menu-{}", rid));
        items_[rid] = Item{member_or<std::string>(o, "text", ""), member_or(o, "checked", false),
                           member_or(o, "enabled", true)};
        return nlohmann::json::array({rid, id});
    }
    if (std::find(kAcceptedOnly.begin(), kAcceptedOnly.end(), command) != kAcceptedOnly.end())
        return nlohmann::json();
    if (command == "items") return nlohmann::json::array();

    const auto rid = ZTRY(args.optional_i64("rid")).value_or(0);
    const auto it = items_.find(rid);
    const Item item = it == items_.end() ? Item{} : it->second;
    if (command == "text") return nlohmann::json(item.text);
    if (command == "is_checked") return nlohmann::json(item.checked);
    if (command == "is_enabled") return nlohmann::json(item.enabled);
    if (it == items_.end()) return nlohmann::json();
    if (command == "set_text") it->second.text = ZTRY(args.optional_text("text")).value_or("");
    if (command == "set_checked")
        it->second.checked = ZTRY(args.optional_bool("checked")).value_or(false);
    if (command == "set_enabled")
        it->second.enabled = ZTRY(args.optional_bool("enabled")).value_or(true);
    return nlohmann::json();
}

}  // namespace zemlo::shell
