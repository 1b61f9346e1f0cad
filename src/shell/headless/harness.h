#pragma once

#include <memory>
#include <string>

#include "shell/headless/headless.h"
#include "shell/linux/host.h"

namespace zemlo::shell::headless {

struct InvokeOutcome {
    bool ok = false;
    std::string payload;  // compact JSON text, or the error text
};

// Invokes one command as the page would, through the host, and runs the event loop until it is
// answered.
InvokeOutcome invoke_and_wait(const std::shared_ptr<HeadlessApp>& app, const ShellHost& host,
                              std::string command, InvokePayload payload,
                              const RequestOrigin& origin = {true, ""},
                              const std::string& window_label = "main");

}  // namespace zemlo::shell::headless
