/*
 * Runs one blocking HTTP exchange over libcurl and sorts the outcome into a Response or a Failure.
 * perform gets the library, lets prepare check the request and build the URL handle and header
 * list, then sets up a fresh easy handle. During the transfer libcurl calls on_header, on_body and
 * on_progress on the calling thread; they record what happened in a Capture and a StallWatch on
 * perform's stack, from which a failure is later classified. Between calls, only the loaded
 * library and the two atomic default limits are shared.
 */
#include "net/http.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>

#include <fmt/format.h>

#include "core/env.h"
#include "core/text.h"
#include "net/curl_lib.h"
#include "net/headers.h"

namespace zemlo::net {

namespace {

// Only reached once `perform` found the library open.
const CurlLib& api() {
    return curl_lib().value();
}

// The deleters go through the loaded table, since libcurl is not linked. unique_ptr does not call
// them for a null pointer.
struct EasyDeleter {
    void operator()(CURL* h) const { api().easy_cleanup(h); }
};
struct UrlDeleter {
    void operator()(CURLU* u) const { api().url_cleanup(u); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { api().slist_free_all(l); }
};
struct CurlFree {
    void operator()(char* p) const { api().free(p); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;
using UrlPtr = std::unique_ptr<CURLU, UrlDeleter>;
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;
using CurlString = std::unique_ptr<char, CurlFree>;

Failure build_failure(std::string message) {
    return Failure{FailureKind::Build, std::move(message), std::nullopt, false};
}

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && text::ascii_lower(a) == text::ascii_lower(b);
}

// Names in messages are shown with unprintable bytes escaped, so a message stays one line.
std::string printable(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x21 && c <= 0x7E)
            out += static_cast<char>(c);
        else
            out += fmt::format("\\x{:02x}", c);
    }
    return out;
}

// What the transfer has seen so far; `head_done` is what tells a send failure from a body one.
struct Capture {
    int status = 0;
    bool head_done = false;
    HeaderList headers;
    std::string body;
    const std::function<bool(std::string_view, int)>* sink = nullptr;
    std::optional<std::size_t> max_body;
    std::size_t received = 0;
    bool too_large = false;
    bool follows = false;
};

// Returning a count other than n makes libcurl end the transfer with a write error; both the size
// limit and a sink that returns false rely on this.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* cap = static_cast<Capture*>(user);
    const size_t n = size * count;
    // received never passes max_body, so the subtraction cannot wrap, as a sum could. With a limit
    // of 10 and 8 bytes received, a piece of 3 exceeds the remaining 2 and is refused whole.
    if (cap->max_body && n > *cap->max_body - cap->received) {
        cap->too_large = true;
        return 0;
    }
    cap->received += n;
    // With a sink set, Response::body stays empty. The status is already known here because the
    // head comes before the body.
    if (cap->sink != nullptr && *cap->sink) return (*cap->sink)({data, n}, cap->status) ? n : 0;
    cap->body.append(data, n);
    return n;
}

// libcurl passes one complete header line per call, without a terminating NUL. The status line,
// the fields and the blank line that ends the head all arrive this way, and so do trailers after
// the body.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* cap = static_cast<Capture*>(user);
    size_t n = size * count;
    std::string_view line(data, n);
    // A followed redirect's head is done before the next answer's begins.
    const bool next_hop =
        cap->follows && cap->status >= 300 && cap->status <= 399 && line.starts_with("HTTP/");
    if (cap->head_done && !next_hop) return n;  // trailers
    // The body of the redirect answer is not part of the result, and the size limit starts afresh
    // for the next hop.
    if (next_hop) {
        cap->body.clear();
        cap->received = 0;
    }
    cap->head_done = false;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);

    if (line.starts_with("HTTP/")) {
        // A new head begins: after a 1xx interim answer only the final one counts.
        cap->headers.clear();
        cap->status = 0;
        // Reads exactly three digits after the first blank: in "HTTP/1.1 404 Not Found" the blank
        // is at 8 and the digits are at 9 to 11. A line that is too short or has a non-digit there
        // leaves the status at 0.
        size_t sp = line.find(' ');
        if (sp != std::string_view::npos && line.size() >= sp + 4) {
            int code = 0;
            for (size_t i = sp + 1; i < sp + 4; ++i) {
                char c = line[i];
                if (c < '0' || c > '9') {
                    code = 0;
                    break;
                }
                code = code * 10 + (c - '0');
            }
            cap->status = code;
        }
    } else if (line.empty()) {
        // The blank line after a 1xx head does not finish it. For 100 followed by 200, head_done
        // is set only at the second blank line, so a failure in between still counts as a send
        // failure.
        if (cap->status >= 200) cap->head_done = true;
    } else if ((line.front() == ' ' || line.front() == '\t') && !cap->headers.empty()) {
        // A line that starts with white space continues the previous field, so it is joined to
        // that value with a single blank.
        auto& value = cap->headers.back().second;
        value += ' ';
        value += trim_ows(line);
    } else {
        size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            cap->headers.emplace_back(std::string(line.substr(0, colon)),
                                      std::string(trim_ows(line.substr(colon + 1))));
        }
    }
    return n;
}

// Ends the transfer once neither direction has moved a byte for `limit`. libcurl calls this at
// least about once a second, also while nothing arrives.
struct StallWatch {
    std::chrono::milliseconds limit;
    // Starts when the watch is built, so name lookup, connecting and waiting for the first byte
    // count towards the limit too.
    std::chrono::steady_clock::time_point last_move = std::chrono::steady_clock::now();
    curl_off_t moved = 0;
    bool fired = false;
};

// A nonzero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK; fired lets perform report
// that as a time-out.
int on_progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                curl_off_t ulnow) {
    (void)dltotal;
    (void)ultotal;
    auto* watch = static_cast<StallWatch*>(user);
    const auto now = std::chrono::steady_clock::now();
    // Compares for any difference rather than growth, so counters that start again for another hop
    // also count as movement.
    if (dlnow + ulnow != watch->moved) {
        watch->moved = dlnow + ulnow;
        watch->last_move = now;
        return 0;
    }
    if (now - watch->last_move < watch->limit) return 0;
    watch->fired = true;
    return 1;
}

std::atomic<std::int64_t> g_stall_limit_ms{60'000};
std::atomic<std::int64_t> g_overall_limit_ms{300'000};

// Owns what the easy handle will only point to. https records the scheme of the first URL, which
// decides where redirects may go.
struct Prepared {
    UrlPtr url;
    SlistPtr headers;
    bool https = false;
};

std::variant<Prepared, Failure> prepare(const Request& request) {
    // A method has the same token syntax as a header name, so this also keeps blanks and line
    // breaks out of the request line.
    if (!is_valid_header_name(request.method))
        return build_failure(fmt::format("invalid HTTP method \"{}\"", printable(request.method)));
    if (request.method == "HEAD" && !request.body.empty())
        return build_failure("a HEAD request cannot carry a body");

    const CurlLib& curl = api();
    UrlPtr url(curl.url());
    if (!url) return build_failure("out of memory");
    // c_str() would silently cut the URL at an embedded NUL, so that is refused first. The flag
    // lets unknown schemes through the parser, so that the check below can name them in its
    // message.
    CURLUcode uc =
        request.url.find('\0') != std::string::npos
            ? CURLUE_MALFORMED_INPUT
            : curl.url_set(url.get(), CURLUPART_URL, request.url.c_str(), CURLU_NON_SUPPORT_SCHEME);
    if (uc != CURLUE_OK)
        return build_failure(fmt::format("invalid URL: {}", curl.url_strerror(uc)));
    char* raw_scheme = nullptr;
    if (curl.url_get(url.get(), CURLUPART_SCHEME, &raw_scheme, 0) != CURLUE_OK)
        return build_failure("invalid URL: no scheme");
    CurlString scheme(raw_scheme);
    std::string lower = text::ascii_lower(scheme.get());
    if (lower != "http" && lower != "https")
        return build_failure(fmt::format("unsupported URL scheme \"{}\"", printable(scheme.get())));

    SlistPtr list;
    auto append = [&list, &curl](const std::string& line) {
        // On failure slist_append returns null and leaves the old list intact, still owned by
        // list. On success it returns the head, usually the same pointer, so ownership must be
        // released before the reset; otherwise the reset would free the list just extended.
        curl_slist* head = curl.slist_append(list.get(), line.c_str());
        if (!head) return false;
        (void)list.release();
        list.reset(head);
        return true;
    };
    bool has_content_type = false;
    bool has_expect = false;
    for (const auto& [name, value] : request.headers) {
        if (!is_valid_header_name(name))
            return build_failure(fmt::format("invalid header name \"{}\"", printable(name)));
        // The message gives only the field's name, as the value may be secret.
        if (!is_valid_header_value(value))
            return build_failure(fmt::format("invalid value for header \"{}\"", name));
        has_content_type = has_content_type || iequals(name, "Content-Type");
        has_expect = has_expect || iequals(name, "Expect");
        // "Name:" would tell libcurl to drop the field; "Name;" sends it with an empty value.
        if (!append(value.empty() ? name + ";" : fmt::format("{}: {}", name, value)))
            return build_failure("out of memory");
    }
    // Otherwise libcurl invents a form Content-Type for bodies and makes large ones wait for a
    // 100 Continue.
    if ((!has_content_type && !append("Content-Type:")) || (!has_expect && !append("Expect:")))
        return build_failure("out of memory");
    return Prepared{std::move(url), std::move(list), lower == "https"};
}

// An empty POST, PUT or PATCH still takes the body path, so that it announces a length of 0.
bool sends_body(const Request& request) {
    const std::string& m = request.method;
    return !request.body.empty() || m == "POST" || m == "PUT" || m == "PATCH";
}

// Keeps the value within 1 to INT_MAX: 0 ms becomes 1, and 3,000,000,000 ms becomes 2,147,483,647.
long clamp_ms(std::chrono::milliseconds ms) {
    if (ms.count() <= 0) return 1;  // zero would mean "no limit" to libcurl
    return ms.count() > INT_MAX ? INT_MAX : static_cast<long>(ms.count());
}

}  // namespace

// Relaxed order is enough for both limits: each is a single number that guards no other data.
std::chrono::milliseconds default_stall_limit() {
    return std::chrono::milliseconds(g_stall_limit_ms.load(std::memory_order_relaxed));
}

void set_default_stall_limit(std::chrono::milliseconds limit) {
    g_stall_limit_ms.store(limit.count(), std::memory_order_relaxed);
}

// perform does not read this limit; only Request::total_timeout bounds a whole exchange.
std::chrono::milliseconds default_overall_limit() {
    return std::chrono::milliseconds(g_overall_limit_ms.load(std::memory_order_relaxed));
}

void set_default_overall_limit(std::chrono::milliseconds limit) {
    g_overall_limit_ms.store(limit.count(), std::memory_order_relaxed);
}

// An absent field and one with an empty value both give ""; has_header tells them apart.
std::string Response::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (iequals(key, name)) return value;
    }
    return {};
}

bool Response::has_header(std::string_view name) const {
    for (const auto& entry : headers) {
        if (iequals(entry.first, name)) return true;
    }
    return false;
}

std::string Response::text_lossy() const {
    return text::lossy_utf8(body);
}

Outcome perform(const Request& request) {
    const Result<CurlLib>& lib = curl_lib();
    if (!lib.ok()) return build_failure(lib.error());
    const CurlLib& curl = lib.value();

    // Declared before the easy handle and so destroyed after it: libcurl copies neither the URL
    // handle nor the header list, and both must last as long as the transfer.
    auto prepared = prepare(request);
    if (auto* failure = std::get_if<Failure>(&prepared)) return std::move(*failure);
    auto& [url, header_list, https] = std::get<Prepared>(prepared);

    EasyPtr easy(curl.easy_init());
    if (!easy) return build_failure("HTTP client setup failed");
    CURL* h = easy.get();
    Capture cap;
    cap.sink = &request.body_sink;
    cap.max_body = request.max_body_bytes;
    cap.follows = request.max_redirects.has_value();
    char errbuf[CURL_ERROR_SIZE] = {};

    curl.easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    // Stops libcurl from using signals for its time-outs, which would be unsafe with requests on
    // several threads.
    curl.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Hands over the handle that prepare checked, so the URL is not parsed a second time from
    // text.
    curl.easy_setopt(h, CURLOPT_CURLU, url.get());
    curl.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    // Unset and 0 differ: unset returns a 3xx as the Response, while 0 makes the first redirect
    // fail.
    curl.easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.max_redirects ? 1L : 0L);
    if (request.max_redirects) curl.easy_setopt(h, CURLOPT_MAXREDIRS, *request.max_redirects);
    curl.easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl.easy_setopt(h, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(h, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
    // OpenSSL's convention: SSL_CERT_FILE names the certificates to trust in place of the
    // system bundle (the loopback test servers' own authority, say).
    const auto bundle = env::raw("SSL_CERT_FILE");
    if (bundle && !bundle->empty()) curl.easy_setopt(h, CURLOPT_CAINFO, bundle->c_str());
    // Without this, a proxy's reply to CONNECT would reach on_header. Its 200 would set head_done,
    // and the real answer's head would then be skipped as trailers.
    curl.easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl.easy_setopt(h, CURLOPT_HTTPHEADER, header_list.get());
    curl.easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl.easy_setopt(h, CURLOPT_WRITEDATA, &cap);
    curl.easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl.easy_setopt(h, CURLOPT_HEADERDATA, &cap);

    if (request.method == "HEAD") {
        curl.easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (sends_body(request)) {
        // The explicit size lets the body contain NUL bytes. POSTFIELDS stores only the pointer,
        // which stays valid because request outlives this blocking call.
        curl.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        curl.easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
        // POSTFIELDS already selects POST; other methods keep its body handling and replace just
        // the word in the request line.
        if (request.method != "POST")
            curl.easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "GET") {
        curl.easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else {
        curl.easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    if (request.connect_timeout)
        curl.easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, clamp_ms(*request.connect_timeout));
    if (request.total_timeout)
        curl.easy_setopt(h, CURLOPT_TIMEOUT_MS, clamp_ms(*request.total_timeout));
    StallWatch stall{request.stall_timeout.value_or(default_stall_limit())};
    curl.easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl.easy_setopt(h, CURLOPT_XFERINFODATA, &stall);
    // The progress callback is off by default, and without it the stall limit would never take
    // effect.
    curl.easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    CURLcode rc = curl.easy_perform(h);
    if (rc == CURLE_OK) {
        long status = 0;
        curl.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        return Response{static_cast<int>(status), std::move(cap.headers), std::move(cap.body)};
    }

    // The size limit comes first because libcurl would report only a generic write error. Next
    // comes the error buffer, usually more precise than the text for the code, but it can be
    // empty.
    std::string detail = cap.too_large ? std::string(kTooLarge)
                         : errbuf[0]   ? std::string(errbuf)
                                       : std::string(curl.easy_strerror(rc));
    while (!detail.empty() && (detail.back() == ' ' || detail.back() == '\n')) detail.pop_back();
    // Replaces libcurl's text about a callback abort with the actual reason.
    if (stall.fired && rc == CURLE_ABORTED_BY_CALLBACK)
        detail = fmt::format("no data moved for {} ms", stall.limit.count());
    Failure failure;
    failure.timed_out = rc == CURLE_OPERATION_TIMEDOUT || stall.fired;
    failure.too_large = cap.too_large;
    // A redirect that cannot be followed ends before any answer counts as arrived.
    const bool hop_failed = rc == CURLE_TOO_MANY_REDIRECTS || rc == CURLE_UNSUPPORTED_PROTOCOL;
    // With one redirect allowed, a second 3xx has set head_done when libcurl gives up with
    // CURLE_TOO_MANY_REDIRECTS; hop_failed makes that a Send failure without a status. A
    // connection lost halfway through a 200 body is ReadBody with status 200.
    if (cap.head_done && !hop_failed) {
        failure.kind = FailureKind::ReadBody;
        failure.status = cap.status;
        failure.message = fmt::format("error reading response body: {}", detail);
    } else {
        failure.kind = FailureKind::Send;
        failure.message = fmt::format("error sending request: {}", detail);
    }
    return failure;
}

}  // namespace zemlo::net
