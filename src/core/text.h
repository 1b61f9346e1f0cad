#pragma once

#include <string>
#include <string_view>

namespace zemlo::text {

// Trims characters with the Unicode White_Space property from both ends.
std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);

std::string ascii_lower(std::string_view s);

bool is_valid_utf8(std::string_view s);

// Invalid sequences become U+FFFD, one per maximal invalid subpart.
std::string lossy_utf8(std::string_view s);
// As above, taking the text: valid text comes back as it is, without a copy.
std::string take_lossy_utf8(std::string&& s);

// Appends the UTF-8 encoding of the scalar value `c`.
void append_utf8(std::string& out, char32_t c);

// Number of Unicode scalar values in valid UTF-8 text.
size_t char_count(std::string_view s);

// The first `n` characters of valid UTF-8 text.
std::string_view take_chars(std::string_view s, size_t n);

}  // namespace zemlo::text
