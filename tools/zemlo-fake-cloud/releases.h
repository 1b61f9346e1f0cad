#pragma once

#include <filesystem>

#include "core/result.h"
#include "fake_cloud.h"

namespace zemlo::fake_cloud {

// The release server: GET "/zemlo/updates/<file>" and "/zemlo/packages/<file>" answer with the
// file `<dir>/<file>`. The manifests "/zemlo/updates/latest.json" and
// "/zemlo/updates/linux/x86_64/latest.json" are always routed (404 while their file is missing);
// other files are routed when they exist at this call. Every file is read when asked for, so a
// test may write a manifest once it knows the port. Only names made of [0-9A-Za-z._-], not
// starting with ".", are routed, and request paths are matched exactly, never joined to `dir`:
// a request cannot reach outside it.
[[nodiscard]] Result<void> add_release_routes(FakeCloud& cloud, const std::filesystem::path& dir);

}  // namespace zemlo::fake_cloud
