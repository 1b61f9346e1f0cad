#pragma once

#include <optional>
#include <string>

namespace zemlo::asr {

// None, or Some("...") with backslash, quote, NUL, tab, CR and LF escaped and characters that
// cannot be printed, and combining marks, written as \u{hex}; everything else (Chinese included)
// stands as it is.
std::string debug_form(const std::optional<std::string>& text);

}  // namespace zemlo::asr
