#pragma once

#include "shell/builder.h"

namespace zemlo::shell::headless {

// Runs the program on the headless shell until an exit is requested (used where no display exists).
int run_app(ShellSpec spec);

}  // namespace zemlo::shell::headless
