#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// One HTTP exchange per call over libcurl, with the program's fixed rules:
// - a fresh easy handle per request; nothing (connections, cookies, DNS) outlives the call;
// - http and https only; redirects are not followed (a 3xx comes back as the Response) unless the
//   request allows some: only requests that carry no credentials may, and a redirect never leaves
//   https for http;
// - TLS peers and host names are always verified, against the system CA bundle or the file named
//   by SSL_CERT_FILE;
// - proxies come from the environment as libcurl reads it: http_proxy (lower case only),
//   https_proxy/HTTPS_PROXY, all_proxy/ALL_PROXY, excluded by no_proxy/NO_PROXY;
// - no overall time-out unless the request sets one; connecting is bounded by libcurl's own
//   300 s unless the request sets a limit; a transfer that moves no byte for the stall limit
//   (default_stall_limit() unless the request sets one) ends as a time-out;
// - no header value ever appears in a Failure message, since values may carry secrets.
namespace zemlo::net {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string method = "GET";
    std::string url;
    HeaderList headers;  // sent in this order; every value must pass is_valid_header_value
    std::string body;    // raw bytes; always sent for POST, PUT and PATCH, else when not empty
    std::optional<std::chrono::milliseconds> total_timeout;
    std::optional<std::chrono::milliseconds> connect_timeout;
    // When set, the body goes here piece by piece as it arrives (with the final status) instead of
    // into Response::body; returning false ends the transfer as a body failure.
    std::function<bool(std::string_view piece, int status)> body_sink;
    // Ends a transfer that has moved no byte for this long; default_stall_limit() when unset.
    std::optional<std::chrono::milliseconds> stall_timeout;
    // Ends the transfer as a body failure ("response too large") as soon as more body bytes than
    // this arrive, so an endless reply is never held in memory; none by default.
    std::optional<std::size_t> max_body_bytes;
    // Follows up to this many redirects, within http and https (from https only to https); only
    // for requests without credentials, since the next hop may be anyone.
    std::optional<long> max_redirects;
};

// 60 s unless changed; tests lower it so that a stalled peer fails fast.
std::chrono::milliseconds default_stall_limit();
void set_default_stall_limit(std::chrono::milliseconds limit);

// The overall limit of one exchange with the cloud (functions, database reads, sign-in) and with
// speech recognition, which trickling bytes cannot stretch: 300 s unless changed; tests lower it.
std::chrono::milliseconds default_overall_limit();
void set_default_overall_limit(std::chrono::milliseconds limit);

// The limit for replies read whole into memory (cloud functions, database reads, sign-in).
inline constexpr std::size_t kMaxReplyBytes = std::size_t{32} << 20;

// The detail of the failure of a reply cut at Request::max_body_bytes.
inline constexpr std::string_view kTooLarge = "response too large";

struct Response {
    int status = 0;
    HeaderList headers;  // the final response's fields in arrival order, names as received
    std::string body;    // raw bytes

    // The first field of that name, compared without regard to ASCII case; empty when absent.
    std::string header(std::string_view name) const;
    bool has_header(std::string_view name) const;
    // The body as UTF-8 text, invalid sequences replaced by U+FFFD.
    std::string text_lossy() const;
    bool is_success() const { return status >= 200 && status <= 299; }
};

enum class FailureKind {
    Build,     // the request could not be formed (URL, scheme, method, header); nothing was sent
    Send,      // no complete response head arrived: connect, TLS, proxy, reset, time-out
    ReadBody,  // the response head arrived, then the body failed (truncated, reset, time-out)
};

struct Failure {
    FailureKind kind = FailureKind::Send;
    std::string message;
    std::optional<int> status;  // set for ReadBody
    bool timed_out = false;     // a time-out of the request ended it
    bool too_large = false;     // the body passed Request::max_body_bytes
};

using Outcome = std::variant<Response, Failure>;

// Performs one request and blocks until it ends. Safe to call from any number of threads.
[[nodiscard]] Outcome perform(const Request& request);

}  // namespace zemlo::net
