/*
 * Streams the body of an HTTP GET straight to a file descriptor through a libcurl easy handle, so
 * memory use does not grow with the package. download_to_file checks the scheme, sets up the
 * transfer and hands a Sink to on_body, which writes each chunk and records there why it stopped.
 * libcurl reports such a stop only as a write error, so the Sink's flags are tested before the
 * curl code when the message is chosen.
 */
#include "shell/update_download.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include <curl/curl.h>
#include <fmt/format.h>

#include "core/text.h"
#include "net/status.h"

namespace zemlo::shell {

namespace {

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlFree {
    void operator()(char* p) const { curl_free(p); }
};

// State shared by download_to_file and on_body for one transfer. written never exceeds max_bytes,
// which keeps the subtraction in on_body from wrapping; status 0 means that no chunk has arrived
// yet.
struct Sink {
    CURL* easy = nullptr;
    int fd = -1;
    std::uint64_t max_bytes = 0;
    std::uint64_t written = 0;
    long status = 0;
    bool bad_status = false;
    bool too_large = false;
    int write_errno = 0;
};

bool is_success(long status) {
    return status >= 200 && status <= 299;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    // The status is read at the first chunk, so the body of an error page never reaches the file.
    // Returning a count other than n makes libcurl abort the transfer.
    if (sink->status == 0) {
        curl_easy_getinfo(sink->easy, CURLINFO_RESPONSE_CODE, &sink->status);
        if (!is_success(sink->status)) {
            sink->bad_status = true;
            return 0;
        }
    }
    // Compared with the room left, because written + n could overflow. With max_bytes 100 and
    // written 90, a chunk of 10 passes and one of 11 is refused before any of it is written.
    if (n > sink->max_bytes - sink->written) {
        sink->too_large = true;
        return 0;
    }
    // write may take only part of the chunk, so the loop goes on from done. A return of 0 ends it
    // as EIO, since trying again might never finish.
    for (size_t done = 0; done < n;) {
        ssize_t w = ::write(sink->fd, data + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            sink->write_errno = w < 0 ? errno : EIO;
            return 0;
        }
        done += static_cast<size_t>(w);
    }
    sink->written += n;
    return n;
}

bool is_http_url(const std::string& url) {
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    // An embedded NUL would end c_str() early, so only a part of the string would be checked. The
    // flag lets the parser accept schemes libcurl does not know, which leaves the decision to the
    // comparison at the end.
    if (!parsed || url.find('\0') != std::string::npos ||
        curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
            CURLUE_OK)
        return false;
    char* raw = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &raw, 0) != CURLUE_OK) return false;
    std::unique_ptr<char, CurlFree> scheme(raw);
    const std::string lower = text::ascii_lower(scheme.get());
    return lower == "http" || lower == "https";
}

}  // namespace

std::string url_for_display(std::string_view url) {
    std::string kept(url.substr(0, url.find_first_of("?#")));
    if (size_t scheme_end = kept.find("://"); scheme_end != std::string::npos) {
        const size_t host_start = scheme_end + 3;
        // Only the part before the path is searched, and from its end: "a@b@host/x@y" becomes
        // "host/x@y".
        const size_t at = kept.substr(0, kept.find('/', host_start)).rfind('@');
        if (at != std::string::npos && at >= host_start)
            kept.erase(host_start, at + 1 - host_start);
    }
    std::string out;
    for (char c : text::lossy_utf8(kept)) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
        else
            out += c;
    }
    return out;
}

Result<std::uint64_t> download_to_file(const std::string& url, int fd, std::uint64_t max_bytes) {
    const std::string shown = url_for_display(url);
    if (!is_http_url(url))
        return make_error(fmt::format("update package URL is not an http or https URL: {}", shown));
    // libcurl's global set-up runs once per process, and concurrent first callers wait for it. Its
    // result is kept, so a failed set-up fails later downloads as well.
    static std::once_flag once;
    static CURLcode init_rc = CURLE_OK;
    std::call_once(once, [] { init_rc = curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, EasyDeleter> easy(init_rc == CURLE_OK ? curl_easy_init() : nullptr);
    if (!easy) return make_error("HTTP client setup failed");

    CURL* h = easy.get();
    Sink sink{h, fd, max_bytes};
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    // Stops a transfer whose announced length is over the limit; on_body's own count covers
    // answers that announce none.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_bytes));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 30'000L);
    // A package may be large and the line slow, so there is no total time-out; a transfer that
    // stalls for two minutes ends instead.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 120L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);

    const CURLcode rc = curl_easy_perform(h);
    // An answer with an empty body never reaches on_body, so its status is read here. A 204 thus
    // counts as a success of 0 bytes.
    if (rc == CURLE_OK || sink.bad_status)
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &sink.status);

    if (sink.too_large || rc == CURLE_FILESIZE_EXCEEDED)
        return make_error(
            fmt::format("update package from {} is larger than {} bytes", shown, max_bytes));
    if (sink.bad_status || (rc == CURLE_OK && !is_success(sink.status)))
        return make_error(fmt::format("update download failed: {} from {}",
                                      net::status_text(static_cast<int>(sink.status)), shown));
    if (sink.write_errno != 0)
        return make_error(
            fmt::format("cannot store the update package: {}", std::strerror(sink.write_errno)));
    if (rc != CURLE_OK) {
        std::string detail = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
        while (!detail.empty() && (detail.back() == ' ' || detail.back() == '\n'))
            detail.pop_back();
        return make_error(
            fmt::format("network error while downloading the update from {}: {}", shown, detail));
    }
    return sink.written;
}

}  // namespace zemlo::shell
