#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace zemlo::shell {

// The name a page suggests for a download, cut to a safe base name: the part after the last
// "/" or "\", without control characters, surrounding blanks or leading dots, at most
// kMaxDownloadName bytes (the extension kept); "download" when nothing is left.
std::string safe_download_name(std::string_view suggested);

inline constexpr size_t kMaxDownloadName = 200;

// "name (n).ext" for n > 0; the name itself for n = 0.
std::string numbered_download_name(std::string_view safe, int n);

// Creates a new, empty file in `folder` exclusively (never over an existing file or link)
// under the safe form of `suggested`, numbered when that name is taken; gives its path.
[[nodiscard]] Result<std::string> create_download_file(const std::string& folder,
                                                       std::string_view suggested);

}  // namespace zemlo::shell
