#pragma once

#include <memory>

#include "shell/headless/headless.h"
#include "shell/linux/host.h"

namespace zemlo::cli {

// `zemlo-cli session`: reads "NAME JSON" lines from standard input and invokes each through the
// host as soon as it is read, all in this one process. Prints every answer as it comes,
// "N ok JSON" or "N error "TEXT"" (N: the line number, the text as a JSON string), and every
// emitted event as "event NAME JSON". Ends at the end of input once every command has answered:
// 0 when all succeeded, 1 otherwise.
int run_session(shell::ShellHost& host);

// Composes the host's services on the headless shell, as the program does on its own.
void compose_headless(shell::ShellHost& host,
                      const std::shared_ptr<shell::headless::HeadlessApp>& app);

}  // namespace zemlo::cli
