/*
 * Opens libcurl at run time and fills a table of function pointers, through which the network code
 * then makes its calls. The work is done on the first call of curl_lib and its result, good or
 * bad, is kept for the life of the process.
 */
#include "net/curl_lib.h"

#include <fmt/format.h>

#include "core/shared_lib.h"

namespace zemlo::net {

namespace {

Result<CurlLib> open_curl() {
    auto opened = SharedLib::open("libcurl.so.4");
    if (!opened.ok()) return opened.take_error();
    CurlLib l{};
    SymbolBinder bind(opened.value());
    bind("curl_global_init", l.global_init);
    bind("curl_easy_init", l.easy_init);
    bind("curl_easy_setopt", l.easy_setopt);
    bind("curl_easy_perform", l.easy_perform);
    bind("curl_easy_getinfo", l.easy_getinfo);
    bind("curl_easy_cleanup", l.easy_cleanup);
    bind("curl_easy_strerror", l.easy_strerror);
    bind("curl_slist_append", l.slist_append);
    bind("curl_slist_free_all", l.slist_free_all);
    bind("curl_free", l.free);
    bind("curl_url", l.url);
    bind("curl_url_cleanup", l.url_cleanup);
    bind("curl_url_set", l.url_set);
    bind("curl_url_get", l.url_get);
    bind("curl_url_strerror", l.url_strerror);
    // Must come before the call below, which already goes through the table.
    if (!bind.result().ok()) return make_error(bind.result().error());
    if (const CURLcode rc = l.global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK)
        return make_error(fmt::format("HTTP client setup failed: {}", l.easy_strerror(rc)));
    return l;
}

}  // namespace

// Initialising a function-local static is thread-safe, so concurrent first callers wait for one
// open_curl and global setup runs once. A failure is kept too: later calls return the same error
// without a retry.
const Result<CurlLib>& curl_lib() {
    static const Result<CurlLib> loaded = open_curl();
    return loaded;
}

}  // namespace zemlo::net
