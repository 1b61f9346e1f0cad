/*
 * Renders an optional string as quoted, escaped text. debug_form first makes the text valid UTF-8,
 * then walks it one code point at a time: a switch writes the short escapes, a table lookup picks
 * the characters written in hex, and the rest are copied byte for byte.
 */
#include "asr/debug_text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include <fmt/format.h>

#include "core/text.h"

namespace zemlo::asr {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// The ranges must be sorted and must not overlap, because the lookup is a binary search that tests
// a single range.
constexpr Range kEscaped[] = {
#include "asr/escape_ranges.inc"
};

bool escaped(char32_t c) {
    // This finds the first range that starts after `c`, so only the one before it can hold `c`. A
    // result at the beginning means that `c` lies below the whole table.
    const auto* it = std::upper_bound(std::begin(kEscaped), std::end(kEscaped), c,
                                      [](char32_t v, const Range& r) { return v < r.first; });
    return it != std::begin(kEscaped) && c <= std::prev(it)->last;
}

// The code point at `i` of valid UTF-8 text; advances `i` past it.
char32_t next_code_point(const std::string& s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The lead byte alone decides the length, so the bytes after it must exist. E4 B8 AD gives
    // length 3 and the parts 4, 38 and 2D, which shift together to U+4E2D.
    std::size_t len = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
    char32_t c = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; k < len; ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    return c;
}

}  // namespace

std::string debug_form(const std::optional<std::string>& text) {
    if (!text) return "None";
    const std::string valid = text::lossy_utf8(*text);
    std::string out = "Some(\"";
    for (std::size_t i = 0; i < valid.size();) {
        const std::size_t start = i;
        const char32_t c = next_code_point(valid, i);
        switch (c) {
            case U'\\':
                out += "\\\\";
                continue;
            case U'"':
                out += "\\\"";
                continue;
            case U'\0':
                out += "\\0";
                continue;
            case U'\t':
                out += "\\t";
                continue;
            case U'\r':
                out += "\\r";
                continue;
            case U'\n':
                out += "\\n";
                continue;
            default:
                break;
        }
        if (escaped(c)) {
            out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
        } else {
            out.append(valid, start, i - start);
        }
    }
    out += "\")";
    return out;
}

}  // namespace zemlo::asr
