/*
 * Decides whether the updater may request a URL: libcurl's own parser splits the text, then
 * scheme, host and credentials are judged. The library's functions are reached through api(),
 * which dereferences the loaded table, so validate_update_url() tests curl_library() before its
 * first api() call. Redirect targets pass through the same rule.
 */
#include "updater/update_url.h"

#include "platform/curl_library.h"

#include <memory>
#include <optional>

#include "base/unicode_text.h"

namespace qv::updater {
namespace {

UpdateError unsafe() { return UpdateError::simple(UpdateErrorKind::UnsafeUrl); }


// The loaded library; only called once curl_library() has loaded it.
const platform::CurlFunctions& api() { return *platform::curl_library(); }

struct UrlDeleter {
    void operator()(CURLU* url) const { api().url_cleanup(url); }
};
struct TextDeleter {
    void operator()(char* text) const { api().free(text); }
};
using CurlText = std::unique_ptr<char, TextDeleter>;

// The part, or nothing when the URL has none.
std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
    // url_get allocates the string and leaves it to the caller, who must release it with libcurl's
    // own free; CurlText does so even if the copy below throws.
    char* raw = nullptr;
    if (api().url_get(url, part, &raw, 0) != CURLUE_OK || raw == nullptr) return std::nullopt;
    CurlText owned(raw);
    return std::string(owned.get());
}

}  // namespace

// An IPv6 host may come with or without its brackets, so both spellings are listed.
bool is_loopback_host(std::string_view host) {
    if (host == "127.0.0.1" || host == "::1" || host == "[::1]") return true;
    if (host.size() != 9) return false;
    for (std::size_t i = 0; i < 9; ++i) {
        char c = host[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != "localhost"[i]) return false;
    }
    return true;
}

base::Status<UpdateError> validate_update_url(std::string_view text) {
    // Trimming is used as a test: a URL with outer spaces gets shorter and is refused, not
    // repaired.
    if (base::trim_unicode_space(text).size() != text.size()) return base::err(unsafe());
    if (base::has_control_character(text)) return base::err(unsafe());
    // Without the URL parser nothing can be shown to be safe.
    if (!platform::curl_library()) return base::err(unsafe());
    std::unique_ptr<CURLU, UrlDeleter> url(api().url());
    if (!url) return base::err(unsafe());
    const std::string owned(text);
    // The flag lets the parser accept schemes libcurl does not support, leaving the decision to
    // the scheme tests below. Text without a scheme, such as "example.org/x", fails here.
    if (api().url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return base::err(unsafe());
    const auto scheme = url_part(url.get(), CURLUPART_SCHEME);
    const auto host = url_part(url.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty()) return base::err(unsafe());
    // Any user part, even an empty one before "@", is refused.
    if (url_part(url.get(), CURLUPART_USER) || url_part(url.get(), CURLUPART_PASSWORD)) return base::err(unsafe());
    if (*scheme == "https") return base::ok_unit();
    if (*scheme == "http" && is_loopback_host(*host)) return base::ok_unit();
    return base::err(unsafe());
}

bool is_safe_update_url(const std::string& target, const std::vector<std::string>& earlier) {
    // With the first URL in the list, three earlier entries still admit the third redirect, and a
    // fourth entry ends the chain.
    if (earlier.size() > kMaxRedirects) return false;
    return validate_update_url(target).ok();
}

}  // namespace qv::updater
