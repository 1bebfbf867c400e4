#pragma once
// The pure checks of one request: where its head ends, the request line and header map, the
// Host, Origin and access-code admission, the announced body length and the body's JSON.
// The connection handler does the reading; everything here works on bytes already received.

#include "agent/http/http_refusal.h"
#include "agent/route_request.h"
#include "base/result.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qv::agent::http {

inline constexpr std::size_t MAX_HEAD_BYTES = 16384;
inline constexpr std::uint64_t MAX_BODY_BYTES = 73728;

// Offset of the first CR LF CR LF, searched from the start.
std::optional<std::size_t> find_head_end(std::string_view buffer);

struct RequestHead {
    std::string method;  // ASCII upper case
    std::string path;
    std::string query;
    // Names trimmed and lower-cased, values trimmed; the last of a repeated name wins.
    std::map<std::string, std::string> headers;
};

// UTF-8 check, request line (method, target, version) and header map.
Result<RequestHead, HttpRefusal> parse_request_head(std::string_view head);

// True for exactly `name`, or `name` ":" and a decimal port of 0..65535 (optional "+").
bool host_matches(std::string_view text, std::string_view name);
bool host_allowed(std::string_view host_value);
bool origin_allowed(std::string_view origin_value);

// Compares the whole length whatever differs; only a length mismatch ends early.
bool access_code_matches(std::string_view presented, std::string_view expected);

// The body length from the first "content-length" line of the head (0 without one).
Result<std::uint64_t, HttpRefusal> parse_content_length(std::string_view head);

// Host, Origin, access code and body length, in that order; the body length on success.
Result<std::uint64_t, HttpRefusal> admit_request(const RequestHead& request, std::string_view head,
                                                 std::string_view access_code);

// UTF-8, then one JSON value (null for an empty or blank body); duplicate keys and deep
// nesting are refused.
Result<nlohmann::ordered_json, HttpRefusal> parse_request_body(std::string_view bytes);

}  // namespace qv::agent::http
