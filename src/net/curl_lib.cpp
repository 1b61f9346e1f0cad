#include "net/curl_lib.h"

#include <mutex>

#include <fmt/format.h>

#include "core/shared_lib.h"

namespace zemlo::net {

namespace {

struct Loaded {
    CurlLib lib{};
    bool ok = false;
    std::string error;
};

Loaded open_curl() {
    Loaded out;
    auto opened = SharedLib::open("libcurl.so.4");
    if (!opened.ok()) {
        out.error = opened.error();
        return out;
    }
    const SharedLib& so = opened.value();
    CurlLib& l = out.lib;
    SymbolBinder bind(so);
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
    if (!bind.result().ok()) {
        out.error = bind.result().error();
        return out;
    }
    if (const CURLcode rc = l.global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
        out.error = fmt::format("HTTP client setup failed: {}", l.easy_strerror(rc));
        return out;
    }
    out.ok = true;
    return out;
}

const Loaded& loaded() {
    static std::once_flag once;
    static Loaded value;
    std::call_once(once, [] { value = open_curl(); });
    return value;
}

}  // namespace

const CurlLib* curl_lib() {
    const Loaded& l = loaded();
    return l.ok ? &l.lib : nullptr;
}

const std::string& curl_lib_error() {
    return loaded().error;
}

}  // namespace zemlo::net
