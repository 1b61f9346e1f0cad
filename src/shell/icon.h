#pragma once

#include <cstdint>
#include <vector>

namespace zemlo::shell {

struct RgbaIcon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // rows top to bottom
};

}  // namespace zemlo::shell
