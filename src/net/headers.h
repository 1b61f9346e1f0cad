#pragma once

#include <string_view>

namespace zemlo::net {

// A field name is a non-empty token: letters, digits and !#$%&'*+-.^_`|~ only.
bool is_valid_header_name(std::string_view name);

// A field value may hold visible ASCII, blanks, tabs and bytes 0x80-0xFF (UTF-8 text passes);
// CR, LF, NUL, DEL and the other control bytes would let a value split or end the header block.
bool is_valid_header_value(std::string_view value);

// Drops the optional white space (blanks and tabs) around a field value.
std::string_view trim_ows(std::string_view s);

}  // namespace zemlo::net
