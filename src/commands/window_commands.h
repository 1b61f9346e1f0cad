#pragma once

#include "commands/command.h"

namespace zemlo::commands {

// Synchronous commands: they run inside the dispatcher on the event-loop thread and read no
// arguments.
void window_float(InvokeCall& call);
void window_clear_float_guard(InvokeCall& call);
void window_rest(InvokeCall& call);
void window_is_foreground(InvokeCall& call);
void window_ready_show(InvokeCall& call);
void window_steal_focus(InvokeCall& call);
void list_installed_browsers(InvokeCall& call);

}  // namespace zemlo::commands
