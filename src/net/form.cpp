/*
 * Builds form-encoded query text and joins it to a URL. form_query encodes each key and value with
 * form_encode, and url_with_query takes such ready text, using libcurl only to check and normalise
 * the URL itself.
 */
#include "net/form.h"

#include <memory>

#include "net/curl_lib.h"

namespace zemlo::net {
namespace {

bool kept(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
           c == '-' || c == '.' || c == '_';
}

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_lib().value().url_cleanup(u); }
};

}  // namespace

// Works byte by byte, so a UTF-8 character becomes several escapes: "a b&ü" gives "a+b%26%C3%BC".
std::string form_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // A negative char would make the shift below index before the start of kHex.
        const auto c = static_cast<unsigned char>(ch);
        if (kept(c)) {
            out.push_back(ch);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string form_query(const QueryPairs& pairs) {
    std::string out;
    for (const auto& [key, value] : pairs) {
        // Each pair adds at least "=", so out is empty only before the first one. The pairs (q, "a
        // b") and (n, "") give "q=a+b&n=".
        if (!out.empty()) out.push_back('&');
        out += form_encode(key);
        out.push_back('=');
        out += form_encode(value);
    }
    return out;
}

// The fragment is removed before the text is read back, or the query would land behind the "#" and
// never be sent. A URL ending in "/p?x=1#top" with the query "q=a+b" ends in "/p?x=1&q=a+b".
Result<std::string> url_with_query(const std::string& url, const std::string& query) {
    const Result<CurlLib>& lib = curl_lib();
    if (!lib.ok()) return make_error(lib.error());
    const CurlLib& curl = lib.value();
    std::unique_ptr<CURLU, UrlDeleter> handle(curl.url());
    if (!handle) return make_error("out of memory");
    if (const CURLUcode rc = curl.url_set(handle.get(), CURLUPART_URL, url.c_str(), 0);
        rc != CURLUE_OK) {
        return make_error(curl.url_strerror(rc));
    }
    (void)curl.url_set(handle.get(), CURLUPART_FRAGMENT, nullptr, 0);
    char* text = nullptr;
    if (const CURLUcode rc = curl.url_get(handle.get(), CURLUPART_URL, &text, 0); rc != CURLUE_OK) {
        return make_error(curl.url_strerror(rc));
    }
    std::string out(text);
    curl.free(text);
    // Appended as text: the URL API would rewrite the escapes of the query in lower case.
    if (!query.empty()) {
        char* existing = nullptr;
        const bool has_query =
            curl.url_get(handle.get(), CURLUPART_QUERY, &existing, 0) == CURLUE_OK;
        // existing stays null when the URL has no query; curl_free accepts that.
        curl.free(existing);
        out += has_query ? '&' : '?';
        out += query;
    }
    return out;
}

}  // namespace zemlo::net
