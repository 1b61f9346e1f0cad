#pragma once

#include <string>
#include <string_view>

namespace zemlo::net {

// The standard reason phrase of a registered status code ("Not Found"); empty when unknown.
std::string_view reason_phrase(int status);

// "404 Not Found"; an unregistered code reads "599 <unknown status code>".
std::string status_text(int status);

}  // namespace zemlo::net
