#pragma once

#include <memory>
#include <string>

#include "shell/bridge.h"
#include "shell/headless/headless.h"

namespace zemlo::shell::headless {

struct InvokeOutcome {
    bool ok = false;
    std::string payload;  // compact JSON text, or the error text
};

// Invokes one command as the page would and runs the event loop until it is answered.
InvokeOutcome invoke_and_wait(const std::shared_ptr<HeadlessApp>& app,
                              const config::AccessAuthority& acl, const ServiceRegistry& services,
                              InvokeHandler handler, std::string command, InvokePayload payload,
                              const config::RequestOrigin& origin = {true, ""},
                              std::string window_label = "main");

}  // namespace zemlo::shell::headless
