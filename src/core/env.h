#pragma once

#include <optional>
#include <string>

namespace zemlo::env {

// The raw value, or nothing when unset.
std::optional<std::string> raw(const char* name);

// The trimmed value; nothing when unset, blank or not valid UTF-8.
std::optional<std::string> trimmed(const char* name);

// The trimmed value, or `fallback` when it is missing or blank.
std::string trimmed_or(const char* name, const std::string& fallback);

}  // namespace zemlo::env
