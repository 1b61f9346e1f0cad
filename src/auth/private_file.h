#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

// Files that hold secrets: 0600 files in 0700 folders, never reached through a link.
namespace zemlo::auth::files {

// Creates the missing folders of `dir` (mode 0700); failures are left to the write that follows.
void make_private_dirs(const std::filesystem::path& dir);

// Replaces `path` with `data` whole: written to a temporary file beside it (0600, created
// exclusively), then renamed over it, so a reader sees the old or the new text. The folder must
// exist and not be a link; it is made 0700 when it is ours. A link in place of the file is
// replaced, never followed. Errors are the system's description.
[[nodiscard]] Result<void> write_private(const std::filesystem::path& path, std::string_view data);

// The whole file; nothing when it does not exist. A link in place of the file fails.
[[nodiscard]] Result<std::optional<std::string>> read_private(const std::filesystem::path& path);

// Removes the file (a link is removed, not its target); false when there was none.
[[nodiscard]] Result<bool> remove_private(const std::filesystem::path& path);

// "<strerror> (os error <n>)".
std::string os_error(int err);

}  // namespace zemlo::auth::files
