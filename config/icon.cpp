#include "config/identity.h"

namespace zemlo::config {

// A 32 × 32 mark drawn in code: an indigo rounded square with a white bar, so the tray always
// has the program's own image without an image decoder on this side of the shell.
std::optional<shell::RgbaIcon> default_window_icon() {
    constexpr std::uint32_t n = 32;
    shell::RgbaIcon icon{n, n, std::vector<std::uint8_t>(std::size_t{n} * n * 4, 0)};
    for (std::uint32_t y = 0; y < n; ++y) {
        for (std::uint32_t x = 0; x < n; ++x) {
            const int dx = static_cast<int>(x < 6 ? 6 - x : (x > 25 ? x - 25 : 0));
            const int dy = static_cast<int>(y < 6 ? 6 - y : (y > 25 ? y - 25 : 0));
            if (dx * dx + dy * dy > 36) continue;
            std::uint8_t* p = &icon.rgba[(std::size_t{y} * n + x) * 4];
            const bool mark =
                (y >= 9 && y <= 11 && x >= 9 && x <= 22) ||
                (y >= 20 && y <= 22 && x >= 9 && x <= 22) ||
                (y > 11 && y < 20 && static_cast<int>(x) >= 31 - static_cast<int>(y) - 3 &&
                 static_cast<int>(x) <= 31 - static_cast<int>(y) - 1 + 2);
            p[0] = mark ? 255 : 79;
            p[1] = mark ? 255 : 70;
            p[2] = mark ? 255 : 229;
            p[3] = 255;
        }
    }
    return icon;
}

}  // namespace zemlo::config
