#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "page/assets.h"

namespace zemlo {

struct PageResponse {
    int status;
    std::string content_type;
    std::shared_ptr<const std::string> body;  // shared with the cache of the page files
    std::string content_security_policy;      // sent with every answer, documents and workers alike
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

// Answers requests for the page origin from the embedded page files. Each file is decompressed
// and its type settled on its first request and kept, so later requests cost a lookup. A path
// that names no file receives the entry document, so the page's own routes survive a reload.
// The policy is settled once, from the page build and ZEMLO_CATALOG_URL as they are at creation.
// Safe to call from several threads.
class PageFiles {
public:
    explicit PageFiles(const EmbeddedAssets& assets);
    PageResponse serve(std::string_view request_path);

private:
    struct Served {
        std::string content_type;
        std::shared_ptr<const std::string> body;
    };
    std::shared_ptr<const Served> file(std::string_view key);

    const EmbeddedAssets assets_;  // the table itself is a view; its data outlives this
    const std::string policy_;
    std::mutex mu_;
    std::vector<std::shared_ptr<const Served>> served_;  // by slot; empty until first asked
};

// One request against a table, without keeping anything.
PageResponse serve_page_path(const EmbeddedAssets& assets, std::string_view request_path);

// The content type for a file's key and bytes: ".svg" by name, then what the leading bytes
// show, then the extension.
std::string page_content_type(std::string_view key, std::string_view bytes);

}  // namespace zemlo
