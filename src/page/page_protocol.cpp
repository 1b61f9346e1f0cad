/*
 * Answers page requests from the embedded files: a request path becomes a table key, a few
 * candidate keys are tried in turn, and the file found is returned with its content type and a
 * content security policy. PageFiles works out the policy once, at construction, and unpacks a
 * file on its first request, keeping it for later ones under a mutex. The policy's extra connect
 * sources come from a recorded asset and an environment variable, both reduced by plain_origin
 * first.
 */
#include "page/page_protocol.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "core/env.h"
#include "core/text.h"

namespace zemlo {
namespace {

constexpr std::string_view kEntryDocument = "/index.html";

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

// "/" plus the path's names joined with "/"; empty and "." names say nothing and are
// dropped. ".." stays a plain name: keys are table entries, never file-system paths.
std::string path_to_key(std::string_view path) {
    // For example a//./b\c gives /a/b/c, and a path with no names gives "/".
    std::string key;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && is_separator(path[i])) ++i;
        size_t j = i;
        while (j < path.size() && !is_separator(path[j])) ++j;
        const std::string_view name = path.substr(i, j - i);
        if (!name.empty() && name != ".") {
            key += '/';
            key += name;
        }
        i = j;
    }
    return key.empty() ? "/" : key;
}

std::optional<std::string_view> sniffed_type(std::string_view b) {
    const auto starts = [&](std::string_view magic, size_t at = 0) {
        // The size test comes first because substr throws when `at` lies past the end, as it may
        // for a very short file.
        return b.size() >= at + magic.size() && b.substr(at, magic.size()) == magic;
    };
    using namespace std::string_view_literals;
    if (starts("\x89PNG\r\n\x1a\n"sv)) return "image/png";
    // In this container the first four bytes are a box size, so the marks sit at offsets 4 and 8.
    if (starts("ftyp"sv, 4) && starts("M4A "sv, 8)) return "audio/m4a";
    if (starts("\xff\xd8\xff"sv)) return "image/jpeg";
    if (starts("GIF87a"sv) || starts("GIF89a"sv)) return "image/gif";
    if (starts("RIFF"sv) && starts("WEBP"sv, 8)) return "image/webp";
    if (starts("RIFF"sv) && starts("WAVE"sv, 8)) return "audio/wav";
    if (starts("wOF2"sv)) return "font/woff2";
    // The sv suffix keeps the length of the literal; converted from a plain pointer, a text
    // starting with a zero byte would be empty and match everything.
    if (starts("\0asm"sv)) return "application/wasm";
    if (starts("\0\0\1\0"sv)) return "image/x-icon";
    if (starts("ID3"sv) || starts("\xff\xfb"sv) || starts("\xff\xf3"sv) || starts("\xff\xf2"sv))
        return "audio/mpeg";
    return std::nullopt;
}

std::string_view type_by_extension(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kTypes{{
        {"html", "text/html"},        {"htm", "text/html"},     {"js", "text/javascript"},
        {"mjs", "text/javascript"},   {"css", "text/css"},      {"json", "application/json"},
        {"map", "application/json"},  {"svg", "image/svg+xml"}, {"png", "image/png"},
        {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},   {"webp", "image/webp"},
        {"ico", "image/x-icon"},      {"woff2", "font/woff2"},  {"m4a", "audio/m4a"},
        {"mp3", "audio/mpeg"},        {"wav", "audio/wav"},     {"txt", "text/plain"},
        {"wasm", "application/wasm"},
    }};
    // Only the last name is searched for a dot, so /v1.2/readme has no extension. Without a slash,
    // npos + 1 wraps to 0 and the whole key is used.
    const std::string_view name = key.substr(key.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    const std::string ext = text::ascii_lower(name.substr(dot + 1));
    for (const auto& [e, type] : kTypes) {
        if (e == ext) return type;
    }
    return "application/octet-stream";
}

}  // namespace

std::string page_content_type(std::string_view key, std::string_view bytes) {
    if (ends_with(key, ".svg")) return "image/svg+xml";
    // Content wins over the name: a .png file holding JPEG bytes is sent as image/jpeg. The
    // extension decides only when no signature matches.
    if (auto sniffed = sniffed_type(bytes)) return std::string(*sniffed);
    return std::string(type_by_extension(key));
}

// Origins are inserted as they are, so the caller must pass plain ones: a semicolon in one would
// begin a new directive. An empty origin adds nothing.
std::string content_security_policy(std::string_view site_origin, std::string_view catalog_origin) {
    std::string connect = "'self'";
    for (std::string_view origin : {site_origin, catalog_origin}) {
        if (origin.empty()) continue;
        connect += ' ';
        connect += origin;
    }
    return "script-src 'self'; style-src 'self'; connect-src " + connect +
           "; img-src 'self' data: blob: https:; worker-src 'self'; media-src 'self'; "
           "object-src 'none'; base-uri 'none'; frame-ancestors 'none'";
}

std::string plain_origin(std::string_view url) {
    url = text::trim(url);
    const bool scheme = url.starts_with("https://") || url.starts_with("http://");
    if (!scheme) return {};
    const size_t host_at = url.find("//") + 2;
    const size_t host_end = url.find_first_of("/?#", host_at);
    const std::string_view host = url.substr(host_at, host_end - host_at);
    // User information is refused along with other odd characters, since "@" is not in the set.
    const bool plain = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
    // Only a bare origin may follow the host: anything else could smuggle a directive in.
    const bool rest_ok = host_end == std::string_view::npos || url[host_end] == '/';
    // Host and port followed by a path keep everything before the slash; a host directly followed
    // by "?" or "#" gives an empty string.
    return plain && rest_ok ? std::string(url.substr(0, host_end)) : std::string();
}

std::string page_site_origin(const EmbeddedAssets& assets) {
    const auto recorded = lookup_asset(assets, "/site-origin.txt");
    if (!recorded) return {};
    const std::string_view origin = text::trim(*recorded);
    // Stricter than plain_origin alone: a recorded value with any slash after the host, even a
    // trailing one, is refused instead of shortened.
    return origin.find('/', origin.find("//") + 2) == std::string_view::npos ? plain_origin(origin)
                                                                             : std::string();
}

// The catalogue may be moved at run time (a local stand-in of the web site); the page may fetch it
// there.
std::string page_policy(const EmbeddedAssets& assets) {
    const auto catalog = env::trimmed("ZEMLO_CATALOG_URL");
    return content_security_policy(page_site_origin(assets), catalog ? plain_origin(*catalog) : "");
}

// served_ has one place per table slot, so a slot number indexes it directly. Later changes to the
// environment do not reach the stored policy.
PageFiles::PageFiles(const EmbeddedAssets& assets)
    : assets_(assets), policy_(page_policy(assets)), served_(assets.count) {}

// A file whose data does not decompress is not kept: it is asked for again next time.
std::shared_ptr<const PageFiles::Served> PageFiles::file(std::string_view key) {
    // The lookup needs no lock, as it only reads the table; unknown keys return without waiting.
    const auto slot = asset_slot(assets_, key);
    if (!slot) return nullptr;
    // Held through decompression, so simultaneous first requests unpack a file once, while
    // requests for other files wait.
    std::lock_guard lk(mu_);
    auto& kept = served_[*slot];
    if (!kept) {
        auto plain = decompress_asset(assets_.entries[*slot]);
        if (!plain) return nullptr;
        std::string type = page_content_type(key, *plain);
        kept = std::make_shared<const Served>(
            Served{std::move(type), std::make_shared<const std::string>(std::move(*plain))});
    }
    return kept;
}

PageResponse PageFiles::serve(std::string_view request_path) {
    // Both "" and "/" end up as index.html once the query, fragment and one leading slash are
    // gone.
    request_path = request_path.substr(0, request_path.find_first_of("?#"));
    if (!request_path.empty() && request_path.front() == '/') request_path.remove_prefix(1);
    if (request_path.empty()) request_path = "index.html";
    const std::string key = path_to_key(request_path);

    // For /about the order is /about, /about.html, /about/index.html, then the entry document, so
    // an unknown path gets that page with status 200.
    const std::array<std::string, 4> candidates{key, key + ".html", key + "/index.html",
                                                std::string(kEntryDocument)};
    for (const std::string& candidate : candidates) {
        if (auto served = file(candidate))
            return PageResponse{200, served->content_type, served->body, policy_};
    }
    // Reached only when the entry document itself is absent or does not decompress.
    return PageResponse{500, "text/plain",
                        std::make_shared<const std::string>("page file missing: /index.html"),
                        policy_};
}

PageResponse serve_page_path(const EmbeddedAssets& assets, std::string_view request_path) {
    // The temporary PageFiles keeps nothing between calls: the policy is rebuilt and the file
    // unpacked each time.
    return PageFiles(assets).serve(request_path);
}

}  // namespace zemlo
