#pragma once

#include "shell/browsers.h"

namespace zemlo::shell {

// Answers from this system: executables on the PATH stand for the per-user App Paths entries and
// the usual install folders for the machine-wide ones; there are no program-files variables here.
BrowserProbe& system_browser_probe();

}  // namespace zemlo::shell
