#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"

namespace zemlo::shell {

// Streams the body of a GET of `url` into the open file `fd`, stopping once it exceeds
// `max_bytes`, so an endless or oversized answer never fills memory. Same transport rules as
// net::perform: http and https only, redirects not followed, TLS always verified, proxies from
// the environment. Error texts name the cause: "network error …" for the transport, the status
// with its number ("404 Not Found from …") for an HTTP error.
[[nodiscard]] Result<std::uint64_t> download_to_file(const std::string& url, int fd,
                                                     std::uint64_t max_bytes);

// `url` fit for a message: without user information, query and fragment (which may carry
// tokens), control characters escaped.
std::string url_for_display(std::string_view url);

}  // namespace zemlo::shell
