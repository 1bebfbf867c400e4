#pragma once
// libcurl, loaded the first time a URL is checked or fetched rather than with the program: it
// and the TLS, Kerberos and LDAP libraries it brings cost every start time and memory that a
// session without an update check never uses.

#include <curl/curl.h>

#include <string>

#include "base/result.h"

namespace qv::platform {

struct CurlFunctions {
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_url) url;
    decltype(&curl_url_set) url_set;
    decltype(&curl_url_get) url_get;
    decltype(&curl_url_cleanup) url_cleanup;
    decltype(&curl_free) free;
};

// The library's functions, loaded and initialised once for the process; the loader's message
// when it could not be.
const Result<CurlFunctions, std::string>& curl_library();

}  // namespace qv::platform
