/*
 * Runs a GET as a series of single transfers on one libcurl handle, one for each URL in a redirect
 * chain. The header callback gathers the head and the body callback passes pieces on; both record
 * in a Hop why they cut a transfer short. After each transfer the loop reads that Hop to tell a
 * deliberate stop from a failure and to choose between another round and returning. One deadline
 * covers all rounds, and the library must be loaded before the other helpers run.
 */
#include "platform/http_get.h"

#include "platform/curl_library.h"

#include <algorithm>
#include <memory>

namespace qv::platform {
namespace {

using Clock = std::chrono::steady_clock;

// The loaded library; only called once curl_library() has loaded it.
const CurlFunctions& api() { return *curl_library(); }

// State of one transfer, shared by both callbacks through their user pointer. A fresh one is made
// for each round, so no flag or Location value carries over from the previous response.
struct Hop {
    CURL* curl = nullptr;
    const HttpGetRequest* request = nullptr;
    HttpHead head;
    bool redirect = false;   // a 3xx whose body is not wanted
    bool stopped = false;    // a handler said stop
    bool head_seen = false;
    std::string location;    // the Location header of the current response
};

// Only `text` is lowered, so `prefix` must be given in lower case. The folding covers ASCII
// letters alone and does not depend on the locale.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

std::string_view trim_header_value(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    return value;
}

struct UrlDeleter {
    void operator()(CURLU* url) const { api().url_cleanup(url); }
};

// `location` resolved against `base`, as the library would when following it; empty on failure.
std::string resolve_location(const std::string& base, const std::string& location) {
    std::unique_ptr<CURLU, UrlDeleter> url(api().url());
    if (!url || api().url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) return {};
    // An unsupported scheme is let through here so that the caller's decision sees the target; the
    // protocol list set on the transfer would still refuse to fetch it.
    if (api().url_set(url.get(), CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return {};
    char* text = nullptr;
    if (api().url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK || !text) return {};
    std::string resolved(text);
    // The string was allocated by libcurl and has to be released by its own free function, hence
    // the copy above.
    api().free(text);
    return resolved;
}

bool is_redirect(long status) { return status >= 300 && status <= 399; }

// Called once the header block of a response is complete.
bool end_of_head(Hop& hop) {
    long status = 0;
    api().easy_getinfo(hop.curl, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 100 && status <= 199) return true;  // an interim response; the real one follows
    hop.head_seen = true;
    hop.head.status = status;
    curl_off_t length = -1;
    if (api().easy_getinfo(hop.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
        hop.head.content_length = static_cast<std::uint64_t>(length);
    // Covers every 3xx, with or without a Location, so on_head is not asked about any of them.
    if (is_redirect(status)) {
        hop.redirect = true;
        return false;  // the decision is taken after the transfer; the body is never read
    }
    if (hop.request->on_head && !hop.request->on_head(hop.head)) {
        hop.stopped = true;
        return false;
    }
    return true;
}

std::size_t header_callback(char* data, std::size_t size, std::size_t count, void* user) {
    auto& hop = *static_cast<Hop*>(user);
    const std::size_t bytes = size * count;
    const std::string_view line(data, bytes);
    // The blank line closes the header block. Returning 0 for a line that has bytes makes libcurl
    // abort the transfer with CURLE_WRITE_ERROR.
    if (line == "\r\n" || line == "\n") return end_of_head(hop) ? bytes : 0;
    // Clearing at each status line keeps a Location sent with an interim response from being taken
    // for the final one's. Within a single response the last Location wins.
    if (line.starts_with("HTTP/")) hop.location.clear();  // a new response begins
    else if (starts_with_ignoring_case(line, "location:")) hop.location = trim_header_value(line.substr(9));
    return bytes;
}

std::size_t body_callback(char* data, std::size_t size, std::size_t count, void* user) {
    auto& hop = *static_cast<Hop*>(user);
    const std::size_t bytes = size * count;
    if (hop.redirect || hop.stopped) return 0;
    if (hop.request->on_body && !hop.request->on_body(std::span<const char>(data, bytes))) {
        hop.stopped = true;
        return 0;
    }
    return bytes;
}

struct EasyDeleter {
    void operator()(CURL* curl) const { api().easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { api().slist_free_all(list); }
};

// libcurl does not fill the error buffer for every failure; an empty one falls back to the general
// text for the code.
std::string error_text(CURLcode code, const char* detail) {
    return detail[0] != '\0' ? std::string(detail) : std::string(api().easy_strerror(code));
}

}  // namespace

base::Result<HttpGetOutcome, HttpGetFailure> http_get(const HttpGetRequest& request) {
    // This test has to come first: api() dereferences the loaded library without checking it.
    if (const auto& loaded = curl_library(); !loaded)
        return base::err(HttpGetFailure{"the HTTP client could not be loaded: " + loaded.error(), false});
    std::unique_ptr<CURL, EasyDeleter> curl(api().easy_init());
    if (!curl) return base::err(HttpGetFailure{"the HTTP client could not be created", false});

    std::unique_ptr<curl_slist, ListDeleter> headers;
    std::vector<std::string> sent = request.headers;
    // Only the headers asked for: the library's own "Accept: */*" is dropped unless one is given.
    if (std::none_of(sent.begin(), sent.end(), [](const std::string& h) { return starts_with_ignoring_case(h, "accept:"); }))
        sent.emplace_back("Accept:");
    for (const auto& header : sent) {
        // Appending to a non-empty list returns the same head pointer, so ownership is released
        // before the reset; otherwise the reset would free the list just extended. On failure the
        // old list is untouched and still owned by `headers`.
        curl_slist* grown = api().slist_append(headers.get(), header.c_str());
        if (!grown) return base::err(HttpGetFailure{"the HTTP client could not be created", false});
        (void)headers.release();
        headers.reset(grown);
    }

    const auto deadline = Clock::now() + request.total_timeout;
    std::vector<std::string> requested{request.url};
    while (true) {
        Hop hop;
        hop.curl = curl.get();
        hop.request = &request;
        char detail[CURL_ERROR_SIZE] = {};
        // Each round gets what the earlier ones left: with 15000 ms in total and 4000 ms used, the
        // next may take 11000 ms. Zero must not reach CURLOPT_TIMEOUT_MS, where it means no limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return base::err(HttpGetFailure{api().easy_strerror(CURLE_OPERATION_TIMEDOUT), false});

        CURL* c = curl.get();
        api().easy_setopt(c, CURLOPT_URL, requested.back().c_str());
        api().easy_setopt(c, CURLOPT_HTTPGET, 1L);
        api().easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        api().easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        api().easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        api().easy_setopt(c, CURLOPT_BUFFERSIZE, 65536L);  // body pieces of up to 64 KiB
        api().easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        api().easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (request.ca_file) api().easy_setopt(c, CURLOPT_CAINFO, request.ca_file->c_str());
        // A proxy never stands between the program and a service on this machine.
        api().easy_setopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        api().easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
        api().easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        api().easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
        // The buffer and the Hop are locals of this round, so the handle has to be pointed at the
        // new ones each time.
        api().easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
        api().easy_setopt(c, CURLOPT_HEADERFUNCTION, header_callback);
        api().easy_setopt(c, CURLOPT_HEADERDATA, &hop);
        api().easy_setopt(c, CURLOPT_WRITEFUNCTION, body_callback);
        api().easy_setopt(c, CURLOPT_WRITEDATA, &hop);

        const CURLcode code = api().easy_perform(c);
        // A callback returning 0 surfaces as a write error, so the flags are needed to tell our
        // own stop from a real failure.
        const bool ours = code == CURLE_WRITE_ERROR && (hop.redirect || hop.stopped);
        if (code != CURLE_OK && !ours) return base::err(HttpGetFailure{error_text(code, detail), hop.head_seen && !hop.redirect});
        if (!hop.head_seen) return base::err(HttpGetFailure{api().easy_strerror(CURLE_GOT_NOTHING), false});

        // A redirect that has no Location, cannot be resolved or is declined falls through and is
        // returned as the result, with `stopped` false.
        if (hop.redirect && !hop.location.empty()) {
            const std::string target = resolve_location(requested.back(), hop.location);
            if (!target.empty() && request.follow_redirect && request.follow_redirect(target, requested)) {
                requested.push_back(target);
                continue;
            }
        }
        return HttpGetOutcome{hop.head, hop.stopped};
    }
}

}  // namespace qv::platform
