#pragma once

#include <curl/curl.h>

#include "core/result.h"

namespace zemlo::net {

// The libcurl calls the program makes. The library is opened by the first request rather than
// linked: with what it links in turn it cost every launch ~27 ms before the program's first line.
struct CurlLib {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_free) free;
    decltype(&::curl_url) url;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_strerror) url_strerror;
};

// Opens libcurl once, with its global setup, or says why it could not.
const Result<CurlLib>& curl_lib();

}  // namespace zemlo::net
