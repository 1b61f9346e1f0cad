/*
 * Reads environment variables at three levels of strictness, each built on the one before: the raw
 * value, then a trimmed non-blank UTF-8 value, then that value or a fallback.
 */
#include "core/env.h"

#include <cstdlib>

#include "core/text.h"

namespace zemlo::env {

std::optional<std::string> raw(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
}

std::optional<std::string> trimmed(const char* name) {
    auto v = raw(name);
    if (!v || !text::is_valid_utf8(*v)) return std::nullopt;
    auto t = text::trim(*v);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

std::string trimmed_or(const char* name, const std::string& fallback) {
    auto v = trimmed(name);
    return v ? *v : fallback;
}

}  // namespace zemlo::env
