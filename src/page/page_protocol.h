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
};

// Answers requests for the page origin from the embedded page files. Each file is decompressed
// and its type settled on its first request and kept, so later requests cost a lookup. A path
// that names no file receives the entry document, so the page's own routes survive a reload.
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
    std::mutex mu_;
    std::vector<std::shared_ptr<const Served>> served_;  // by slot; empty until first asked
};

// One request against a table, without keeping anything.
PageResponse serve_page_path(const EmbeddedAssets& assets, std::string_view request_path);

// The content type for a file's key and bytes: ".svg" by name, then what the leading bytes
// show, then the extension.
std::string page_content_type(std::string_view key, std::string_view bytes);

}  // namespace zemlo
