/*
 * Settles calls with a command's result and keeps the services by name.
 */
#include "shell/service.h"

#include "core/json.h"

namespace zemlo::shell {

void answer(const Resolver& resolver, Answer result) {
    if (result.ok()) {
        resolver.resolve_json(json::compact(result.value()));
    } else {
        resolver.reject(result.error());
    }
}

void answer(const InvokeCall& call, Answer result) {
    answer(call.resolver, std::move(result));
}

Answer done(Result<void> result) {
    if (!result.ok()) return result.take_error();
    // A default-constructed ordered_json is null.
    return nlohmann::ordered_json();
}

void ServiceRegistry::add(std::unique_ptr<Service> service) {
    std::string key(service->name());
    // A service already held under this name is destroyed here, which ends the life of pointers
    // find() gave out for it.
    services_[key] = std::move(service);
}

Service* ServiceRegistry::find(std::string_view name) const {
    auto it = services_.find(name);
    return it == services_.end() ? nullptr : it->second.get();
}

}  // namespace zemlo::shell
