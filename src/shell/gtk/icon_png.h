#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "shell/icon.h"

namespace zemlo::shell::gtk {

// Larger images are refused: no tray or theme draws them.
inline constexpr std::uint32_t kMaxIconSide = 1024;

// The icon encoded as a PNG file's bytes.
[[nodiscard]] Result<std::string> png_bytes(const RgbaIcon& icon);

}  // namespace zemlo::shell::gtk
