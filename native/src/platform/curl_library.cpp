/*
 * Opens libcurl at run time, fills a table of typed function pointers and runs the global
 * initialisation, all behind one function-local static. The first call of curl_library() does the
 * work; later calls get the same stored result, a failure included, so a failed load is not tried
 * again.
 */
#include "platform/curl_library.h"

#include "platform/dynamic_library.h"

namespace qv::platform {
namespace {

// The pointer type is deduced from `out`, so the cast follows curl's own declaration. The name is
// plain text that the compiler cannot match against the field.
template <typename Function>
bool find(const DynamicLibrary& library, const char* name, Function& out) {
    out = reinterpret_cast<Function>(library.symbol(name));
    return out != nullptr;
}

Result<CurlFunctions, std::string> load() {
    auto library = DynamicLibrary::open("libcurl.so.4");
    if (!library) return err(library.error());
    CurlFunctions f{};
    decltype(&curl_global_init) global_init = nullptr;
    const bool found = find(*library, "curl_global_init", global_init) && find(*library, "curl_easy_init", f.easy_init) &&
                       find(*library, "curl_easy_setopt", f.easy_setopt) &&
                       find(*library, "curl_easy_perform", f.easy_perform) &&
                       find(*library, "curl_easy_getinfo", f.easy_getinfo) &&
                       find(*library, "curl_easy_cleanup", f.easy_cleanup) &&
                       find(*library, "curl_easy_strerror", f.easy_strerror) &&
                       find(*library, "curl_slist_append", f.slist_append) &&
                       find(*library, "curl_slist_free_all", f.slist_free_all) && find(*library, "curl_url", f.url) &&
                       find(*library, "curl_url_set", f.url_set) && find(*library, "curl_url_get", f.url_get) &&
                       find(*library, "curl_url_cleanup", f.url_cleanup) && find(*library, "curl_free", f.free);
    if (!found) return err(std::string("libcurl.so.4 lacks a function the HTTP client needs"));
    if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return err(std::string("libcurl could not be initialised"));
    // Up to here an early return unloads the library through its owner. Without the release,
    // returning would unload it too and leave the pointers in `f` dangling.
    library->release();  // its functions are used for the rest of the process
    return f;
}

}  // namespace

const Result<CurlFunctions, std::string>& curl_library() {
    // Concurrent first callers wait for one load, because the language runs this initialisation
    // once.
    static const Result<CurlFunctions, std::string> loaded = load();
    return loaded;
}

}  // namespace qv::platform
