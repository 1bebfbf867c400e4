#pragma once
// One HTTP(S) GET through libcurl, its body streamed to the caller. Redirects are never followed
// by the library: each one is put to the caller's decision, which sees every URL requested so far.
// TLS peers are always verified; only http and https are spoken.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace qv::platform {

struct HttpHead {
    long status = 0;
    std::optional<std::uint64_t> content_length;  // when the response announced its exact size
};

struct HttpGetRequest {
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::chrono::milliseconds connect_timeout{8000};
    std::chrono::milliseconds total_timeout{15000};  // every hop of the exchange together
    std::optional<std::filesystem::path> ca_file;    // trust this bundle instead of the system's
    // Asked for each redirect: the resolved target and the URLs requested before it (first
    // request first). Stopping hands the redirect response itself back as the final one.
    std::function<bool(const std::string& target, const std::vector<std::string>& earlier)> follow_redirect;
    // The final response's head; false stops before any body byte is read.
    std::function<bool(const HttpHead&)> on_head;
    // Each piece of the body; false stops the transfer.
    std::function<bool(std::span<const char>)> on_body;
};

struct HttpGetOutcome {
    HttpHead head;
    bool stopped = false;  // a handler stopped the transfer
};

struct HttpGetFailure {
    std::string text;            // the client's description
    bool head_received = false;  // the final response's head had arrived: the body broke off
};

// The final response (its head, and whether a handler stopped it), or the client's error when no
// response head arrived (name resolution, connection, TLS, time-out) or the body broke off.
base::Result<HttpGetOutcome, HttpGetFailure> http_get(const HttpGetRequest& request);

}  // namespace qv::platform
