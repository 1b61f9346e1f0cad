#pragma once

#include <string>
#include <string_view>

#include "page/assets.h"

namespace zemlo {

struct PageResponse {
    int status;
    std::string content_type;
    std::string body;
    std::string content_security_policy;  // sent with every answer, documents and workers alike
};

// The page runs only its own code: scripts, styles, workers and media from its origin, no inline
// script and no eval; connections to its origin and the catalogue site (`site_origin`, from the
// page build; none when empty) and, when given, where the catalogue was moved at run time
// (`catalog_origin`, from ZEMLO_CATALOG_URL); images also from data:, blob: (tool previews) and
// https: (site icons).
std::string content_security_policy(std::string_view site_origin,
                                    std::string_view catalog_origin = {});

// The origin of an http(s) address ("scheme://host[:port]"), or empty when the host holds anything
// but host characters or the address goes on with anything but a path.
std::string plain_origin(std::string_view url);

// The catalogue site's origin as the page build recorded it ("/site-origin.txt"), when it is a
// plain http(s) origin; empty otherwise.
std::string page_site_origin(const EmbeddedAssets& assets);

// Answers a request for the page origin from the embedded page files. A path that names no
// file receives the entry document, so the page's own routes survive a reload.
PageResponse serve_page_path(const EmbeddedAssets& assets, std::string_view request_path);

// The content type for a file's key and bytes: ".svg" by name, then what the leading bytes
// show, then the extension.
std::string page_content_type(std::string_view key, std::string_view bytes);

}  // namespace zemlo
