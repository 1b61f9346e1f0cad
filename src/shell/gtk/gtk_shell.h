#pragma once

#include "shell/builder.h"

namespace zemlo::shell::gtk {

// Runs the program on GTK 3 and WebKitGTK (X11) until the event loop ends; gives its exit code.
int run_app(ShellSpec spec);

}  // namespace zemlo::shell::gtk
