#include "config/identity.h"

namespace zemlo::config {
namespace {

// The mark on a 32-unit square: an indigo square with rounded corners and a white "Z" (two bars
// and the stroke between them).
constexpr double kGrid = 32;
constexpr double kCorner = 6.5;

bool in_square(double u, double v) {
    if (u < 0 || v < 0 || u > kGrid || v > kGrid) return false;
    const double du = u < kCorner ? kCorner - u : (u > kGrid - kCorner ? u - (kGrid - kCorner) : 0);
    const double dv = v < kCorner ? kCorner - v : (v > kGrid - kCorner ? v - (kGrid - kCorner) : 0);
    return du * du + dv * dv <= kCorner * kCorner;
}

bool in_mark(double u, double v) {
    const bool bars = u >= 9 && u <= 23 && ((v >= 9 && v <= 12) || (v >= 20 && v <= 23));
    const bool stroke = v > 12 && v < 20 && u + v >= 29 && u + v <= 33;
    return bars || stroke;
}

}  // namespace

// Drawn in code, so the tray has the program's own image without an image decoder on this side
// of the shell, and the installed icons of every size are the same mark. Each pixel is the mean
// of a few samples across it, so edges are smooth at any size.
std::optional<shell::RgbaIcon> window_icon(std::uint32_t size) {
    if (size == 0 || size > 1024) return std::nullopt;
    constexpr int kSamples = 4;  // per side
    constexpr std::uint8_t kIndigo[] = {79, 70, 229};
    shell::RgbaIcon icon{size, size, std::vector<std::uint8_t>(std::size_t{size} * size * 4, 0)};
    const double unit = kGrid / size;
    for (std::uint32_t y = 0; y < size; ++y) {
        for (std::uint32_t x = 0; x < size; ++x) {
            int inside = 0, white = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double u = (x + (sx + 0.5) / kSamples) * unit;
                    const double v = (y + (sy + 0.5) / kSamples) * unit;
                    if (!in_square(u, v)) continue;
                    ++inside;
                    if (in_mark(u, v)) ++white;
                }
            }
            if (inside == 0) continue;
            std::uint8_t* p = &icon.rgba[(std::size_t{y} * size + x) * 4];
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>((kIndigo[c] * (inside - white) + 255 * white) /
                                                 inside);
            p[3] = static_cast<std::uint8_t>(255 * inside / (kSamples * kSamples));
        }
    }
    return icon;
}

std::optional<shell::RgbaIcon> default_window_icon() {
    return window_icon(32);
}

}  // namespace zemlo::config
