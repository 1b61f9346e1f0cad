#pragma once

#include "commands/command.h"

namespace zemlo::commands {

// Synchronous: holds the event loop until the microphone records or has failed to open.
void start_voice_input(InvokeCall& call);

Result<std::string> stop_voice_input(const InvokeCall& call);

}  // namespace zemlo::commands
