#pragma once

#include "shell/gate.h"

namespace zemlo::config {

// The access lists of the bar window: every service command the page may call, the opener's
// scopes, and nothing else.
shell::AccessAuthority build_access_authority();

}  // namespace zemlo::config
