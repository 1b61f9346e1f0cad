#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "core/unique_fd.h"

// Files and folders of ours, and only ours: a folder counts when it belongs to the user and is not
// a link; a file in it is opened without following a link and without blocking (a FIFO or a device
// in its place cannot hold a caller up), and counts when it is a regular file of the user. This
// holds for reads and removals as well as for writes. Files are created 0600, folders 0700.
// Refusals name the path and what is wrong with it, in Chinese; system failures are os_error().
namespace zemlo::files {

// "<strerror> (os error <n>)".
std::string os_error(int err);

// "$XDG_DATA_HOME" / "$XDG_CACHE_HOME" when absolute, else "$HOME/.local/share" / "$HOME/.cache"
// when HOME is absolute; none otherwise. Read at each call.
std::optional<std::filesystem::path> user_data_home();
std::optional<std::filesystem::path> user_cache_home();

// The user that files and folders must belong to: the effective user, unless a test names another
// (none restores the effective user).
uid_t user_id();
void set_user_id(std::optional<uid_t> uid);

// Creates `dir` and whatever parents it lacks (0700) and makes sure it is a folder of ours,
// narrowing it to 0700. A link, a file or another user's folder in its place is refused.
[[nodiscard]] Result<void> make_private_folder(const std::filesystem::path& dir);

// The whole file, at most `limit` bytes (a larger file is refused without being read); none when
// the file or its folder does not exist.
[[nodiscard]] Result<std::optional<std::string>> read_private(const std::filesystem::path& path,
                                                              std::size_t limit);

// Whether `path` is a regular file of ours in a folder of ours.
bool is_private_file(const std::filesystem::path& path);

enum class WriteStage { Write, Publish };
struct WriteError {
    WriteStage kind;  // Publish: the complete file could not replace the old one
    std::string text;
};

// Replaces `path` with `data` whole: written to a temporary file beside it (0600, created
// exclusively, synced), renamed over it and the folder synced, so a reader sees the old or the new
// content, also after a crash. A link in place of the file is replaced, never followed. The folder
// must exist; it is narrowed to 0700. Temporaries that ended processes left for this file go too.
[[nodiscard]] Result<void, WriteError> write_private(const std::filesystem::path& path,
                                                     std::string_view data);

// Removes the file (a link in its place is removed, not its target); false when there was none.
[[nodiscard]] Result<bool> remove_private(const std::filesystem::path& path);

enum class MadeBy { AnyProcess, EndedProcess };

// Whether `entry` (a name in a folder) is a temporary that write_private made: for the file named
// `of_file` when given, else for any file; with EndedProcess, only one whose process has ended
// (a running one may still rename it into place).
bool is_temporary(std::string_view entry, std::optional<std::string_view> of_file, MadeBy made_by);

// Removes the regular files in `dir` whose names `matches`; nothing when the folder is not ours.
void remove_in_folder(const std::filesystem::path& dir,
                      const std::function<bool(std::string_view)>& matches);

// Opens (creating, 0600) a lock file in a folder of ours, for flock.
[[nodiscard]] Result<UniqueFd> open_lock_file(const std::filesystem::path& path);

}  // namespace zemlo::files
