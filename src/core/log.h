#pragma once

#include <string_view>

#include <fmt/format.h>

namespace zemlo {

// Writes one whole line to standard error; `line` already carries its "[module] " prefix.
void log_line(std::string_view line);

template <class... Args>
void logf(fmt::format_string<Args...> f, Args&&... args) {
    log_line(fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace zemlo
