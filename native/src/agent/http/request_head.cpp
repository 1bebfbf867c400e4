/*
 * Splits a received head into its parts, decides whether the request may proceed, and parses its
 * body. The caller first locates the head's end, then parses the head, and passes both the parsed
 * form and the raw head to admission, which yields the number of body bytes to expect. Each failed
 * check returns a refusal kind rather than a reply, and the first failure decides the answer. No
 * state is kept between calls.
 */
#include "agent/http/request_head.h"

#include "base/ascii_text.h"
#include "base/decimal.h"
#include "base/json/strict_json.h"
#include "base/unicode_text.h"
#include "base/utf8.h"

#include <vector>

namespace qv::agent::http {
namespace {

// The views point into head, so they must not outlive it. Even an empty head yields one empty
// line, which lets the caller use front() without a check.
std::vector<std::string_view> head_lines(std::string_view head) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t lf = head.find('\n', start);
        std::string_view line = head.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        // A CR is removed just where an LF follows; bare LF line ends are accepted as well, and a
        // CR at the very end of the text stays.
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return lines;
}

constexpr std::string_view LOOPBACK_IPV4 = "127.0.0.1";
constexpr std::string_view LOOPBACK_NAME = "localhost";

}  // namespace

// The offset is also the head's length without its terminator, so the body starts four bytes
// later: "GET / HTTP/1.1" followed by the two line ends gives 14, and the body begins at 18.
std::optional<std::size_t> find_head_end(std::string_view buffer) {
    if (buffer.size() < 4) return std::nullopt;
    const std::size_t at = buffer.find("\r\n\r\n");
    if (at == std::string_view::npos) return std::nullopt;
    return at;
}

Result<RequestHead, HttpRefusal> parse_request_head(std::string_view head) {
    if (!base::is_valid_utf8(head)) return err(HttpRefusal::InvalidHttpRequest);
    const auto lines = head_lines(head);
    const auto words = base::split_unicode_space(lines.front());
    // Words past the third are ignored, and the third is required but not compared with a version.
    if (words.size() < 3) return err(HttpRefusal::InvalidHttpRequest);
    RequestHead request;
    request.method = base::ascii_upper(words[0]);
    const std::string_view target = words[1];
    const std::size_t question = target.find('?');
    // Without a question mark the position is npos and substr takes the whole target. "/mcp?a=1"
    // gives path "/mcp" and query "a=1"; neither is percent-decoded here.
    request.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::size_t colon = lines[i].find(':');
        // A line without a colon is skipped instead of failing the request.
        if (colon == std::string_view::npos) continue;
        std::string name = base::ascii_lower(base::trim_unicode_space(lines[i].substr(0, colon)));
        request.headers[std::move(name)] = std::string(base::trim_unicode_space(lines[i].substr(colon + 1)));
    }
    return request;
}

bool host_matches(std::string_view text, std::string_view name) {
    if (text == name) return true;
    // "localhost:" has 10 bytes, no more than 9 + 1, and is refused for its missing port;
    // "localhost.example" fails because the byte after the name is not a colon. This byte check is
    // what keeps longer names with the same beginning out.
    if (!text.starts_with(name) || text.size() <= name.size() + 1 || text[name.size()] != ':') return false;
    const auto port = base::decimal_value(text.substr(name.size() + 1));
    return port && *port <= 65535;
}

bool host_allowed(std::string_view host_value) {
    const std::string host = base::ascii_lower(host_value);
    return host_matches(host, LOOPBACK_IPV4) || host_matches(host, LOOPBACK_NAME);
}

bool origin_allowed(std::string_view origin) {
    if (origin.size() < 7) return false;
    std::string_view rest;
    if (origin.starts_with("http://")) {
        rest = origin.substr(7);
    } else if (origin.size() == 7) {
        return false;
    } else if (origin.starts_with("https://")) {
        rest = origin.substr(8);
    } else {
        return false;
    }
    const std::string_view authority = rest.substr(0, rest.find('/'));
    return host_matches(authority, LOOPBACK_NAME) || host_matches(authority, LOOPBACK_IPV4);
}

bool access_code_matches(std::string_view presented, std::string_view expected) {
    // An empty expected code matches nothing, not even an empty presented one, so a missing code
    // cannot open the endpoint.
    if (expected.empty() || presented.size() != expected.size()) return false;
    // Collects the differing bits of all positions: 'a' against 'b' leaves 3 set, and later equal
    // bytes cannot clear it. volatile keeps the compiler from leaving the loop at the first
    // difference.
    volatile unsigned char difference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        difference = difference | static_cast<unsigned char>(presented[i] ^ expected[i]);
    return difference == 0;
}

Result<std::uint64_t, HttpRefusal> parse_content_length(std::string_view head) {
    for (const std::string_view line : head_lines(head)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || !base::equals_ascii_nocase(line.substr(0, colon), "content-length")) continue;
        const auto length = base::decimal_value(base::trim_unicode_space(line.substr(colon + 1)));
        if (!length) return err(HttpRefusal::InvalidContentLength);
        // The limit itself passes: 73728 is accepted and 73729 refused, before any body byte has
        // to be stored.
        if (*length > MAX_BODY_BYTES) return err(HttpRefusal::RequestTooLarge);
        return *length;
    }
    return std::uint64_t{0};
}

Result<std::uint64_t, HttpRefusal> admit_request(const RequestHead& request, std::string_view head,
                                                 std::string_view access_code) {
    const auto header = [&request](const char* name) -> const std::string* {
        const auto it = request.headers.find(name);
        return it == request.headers.end() ? nullptr : &it->second;
    };
    const std::string* host = header("host");
    // A missing Host is judged as empty text and therefore refused.
    if (!host_allowed(host ? std::string_view(*host) : std::string_view())) return err(HttpRefusal::HostNotAllowed);
    // A missing Origin passes, as clients other than browsers commonly send none; a present but
    // empty one is refused.
    if (const std::string* origin = header("origin"); origin && !origin_allowed(*origin))
        return err(HttpRefusal::OriginNotAllowed);
    std::string_view presented;
    // The scheme is matched with this exact case and one space, 7 bytes in all. Any other form
    // leaves presented empty, which fails the comparison below.
    if (const std::string* authorization = header("authorization"); authorization && authorization->starts_with("Bearer "))
        presented = std::string_view(*authorization).substr(7);
    if (!access_code_matches(presented, access_code)) return err(HttpRefusal::VerificationFailed);
    // The length is judged last, so a request with a wrong code gets 401 even when its length is
    // malformed or too large.
    return parse_content_length(head);
}

Result<nlohmann::ordered_json, HttpRefusal> parse_request_body(std::string_view bytes) {
    if (!base::is_valid_utf8(bytes)) return err(HttpRefusal::InvalidHttpRequest);
    const std::string_view text = base::trim_unicode_space(bytes);
    // Blank input is a valid null body rather than a JSON error, so requests without a body pass.
    if (text.empty()) return nlohmann::ordered_json(nullptr);
    auto parsed = base::json::parse_strict(text);
    if (!parsed) return err(HttpRefusal::InvalidJsonBody);
    return std::move(parsed.value());
}

}  // namespace qv::agent::http
