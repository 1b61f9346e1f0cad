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

// The program's own data folder: "$XDG_DATA_HOME/com.kavrin.zemlo-tarvo" when XDG_DATA_HOME is
// absolute, else "$HOME/.local/share/com.kavrin.zemlo-tarvo"; none when neither is.
std::optional<std::filesystem::path> app_data_folder();

// Replaces `path` with `data` whole: written to a temporary file beside it (0600, created
// exclusively), renamed over it and the folder synced, so a reader sees the old or the new text,
// also after a crash. The folder must exist, be ours (it is made 0700) and not be a link; a link
// in place of the file is replaced, never followed. Errors are the system's description, or
// "the folder <dir> belongs to another user".
[[nodiscard]] Result<void> write_private(const std::filesystem::path& path, std::string_view data);

// The whole file; nothing when it does not exist. A link in place of the file fails.
[[nodiscard]] Result<std::optional<std::string>> read_private(const std::filesystem::path& path);

// Removes the file (a link is removed, not its target); false when there was none.
[[nodiscard]] Result<bool> remove_private(const std::filesystem::path& path);

// "<strerror> (os error <n>)".
std::string os_error(int err);

}  // namespace zemlo::auth::files
