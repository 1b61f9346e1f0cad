#pragma once

#include <string>
#include <string_view>

#include "page/assets.h"

namespace zemlo {

struct PageResponse {
    int status;
    std::string content_type;
    std::string body;
};

// Answers a request for the page origin from the embedded page files. A path that names no
// file receives the entry document, so the page's own routes survive a reload.
PageResponse serve_page_path(const EmbeddedAssets& assets, std::string_view request_path);

// The content type for a file's key and bytes: ".svg" by name, then what the leading bytes
// show, then the extension.
std::string page_content_type(std::string_view key, std::string_view bytes);

}  // namespace zemlo
