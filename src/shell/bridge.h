#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/capability.h"
#include "shell/builder.h"
#include "shell/invoke.h"

namespace zemlo::shell {

// A shell service the page reaches as "plugin:<name>|<command>".
class Service {
public:
    virtual ~Service() = default;
    virtual std::string_view name() const = 0;
    // Takes the call and answers it; false when the service has no such command.
    virtual bool handle(std::string_view command, InvokeCall& call,
                        const std::vector<const config::GrantScope*>& scopes) = 0;
};

class ServiceRegistry {
public:
    void add(std::unique_ptr<Service> service);
    Service* find(std::string_view name) const;

private:
    std::map<std::string, std::unique_ptr<Service>, std::less<>> services_;
};

// Carries one invocation from the page: the access gate, then a service or the program's
// dispatcher.
void route_invoke(const config::AccessAuthority& acl, const ServiceRegistry& services,
                  InvokeHandler handler, InvokeCall call, const config::RequestOrigin& origin,
                  std::string_view webview_label);

}  // namespace zemlo::shell
