#pragma once

// Downloading an update package and checking its signature.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"
#include "update/minisign.h"

namespace zemlo::update {

// Streams the body of a GET of `url` into the open file `fd`, stopping once it exceeds
// `max_bytes`, so an endless or oversized answer never fills memory. Same transport rules as
// net::perform: http and https only, redirects not followed, TLS always verified, proxies from
// the environment. Error texts name the cause: "network error …" for the transport, the status
// with its number ("404 Not Found from …") for an HTTP error.
[[nodiscard]] Result<std::uint64_t> download_to_file(const std::string& url, int fd,
                                                     std::uint64_t max_bytes);

// Checks that the whole content of the open file `fd` is what `key` signed with `signature`.
[[nodiscard]] Result<void> verify_file(int fd, const minisign::PublicKey& key,
                                       const minisign::Signature& signature);

}  // namespace zemlo::update
