/*
 * Carries a call from the page to the code that answers it. `route_invoke` asks the access gate
 * first, then sends "plugin:" commands to a service from the registry and all others to the
 * program's handler. A call that is refused or that nobody takes is rejected here.
 */
#include "shell/bridge.h"

#include <fmt/format.h>

namespace zemlo::shell {

void ServiceRegistry::add(std::unique_ptr<Service> service) {
    std::string key(service->name());
    // A second service with the same name replaces and destroys the first.
    services_[key] = std::move(service);
}

Service* ServiceRegistry::find(std::string_view name) const {
    auto it = services_.find(name);
    return it == services_.end() ? nullptr : it->second.get();
}

void route_invoke(const config::AccessAuthority& acl, const ServiceRegistry& services,
                  InvokeHandler handler, InvokeCall call, const config::RequestOrigin& origin,
                  std::string_view webview_label) {
    const auto decision =
        config::check_command_access(acl, call.command, call.window_label, webview_label, origin);
    if (!decision.allowed) {
        call.resolver.reject(decision.refusal);
        return;
    }
    const std::string_view name = call.command;
    if (name.starts_with("plugin:")) {
        const auto bar = name.find('|');
        // The prefix "plugin:" is 7 characters long. In "plugin:menu|text" the bar is at 11, which
        // gives the service "menu" and the command "text"; without a bar the command is empty.
        const auto service_name =
            name.substr(7, bar == std::string_view::npos ? std::string_view::npos : bar - 7);
        const auto command =
            bar == std::string_view::npos ? std::string_view() : name.substr(bar + 1);
        Service* service = services.find(service_name);
        if (service == nullptr) {
            call.resolver.reject(fmt::format("plugin {} not found", service_name));
            return;
        }
        const std::string full(name);
        // The name and resolver are copied beforehand because the service gets the call by
        // reference and may move from it, and `name` is only a view into it.
        const Resolver resolver = call.resolver;
        if (!service->handle(command, call, decision.scopes))
            resolver.reject(fmt::format("Command {} not found", full));
        return;
    }
    const Resolver resolver = call.resolver;
    const std::string full(name);
    if (handler == nullptr || !handler(call))
        resolver.reject(fmt::format("Command {} not found", full));
}

}  // namespace zemlo::shell
