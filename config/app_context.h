#pragma once

#include <string_view>

#include "core/result.h"
#include "page/assets.h"
#include "shell/app_context.h"

namespace zemlo::config {

Result<shell::SemVer> parse_semver(std::string_view text);

// Assembles the built-in configuration; reads no file and no environment variable.
Result<shell::AppContext> build_app_context(const EmbeddedAssets& assets);

}  // namespace zemlo::config
