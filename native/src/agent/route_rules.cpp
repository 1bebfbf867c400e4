/*
 * Reads single fields out of an agent request's raw query text and JSON body and turns them into
 * checked values. The query readers share query_pairs and answer bad input with a default or with
 * nothing. The body rules fetch their member through body_member and return either the value or a
 * finished error reply. The path rules build on required_local_path and pass its errors on under
 * the code they gave it.
 */
#include "agent/route_rules.h"

#include "agent/local_path_rule.h"
#include "base/ascii_text.h"
#include "base/decimal.h"
#include "base/unicode_text.h"
#include "base/utf8.h"

#include <unordered_set>

namespace qv::agent {
namespace {

// Both views point into the query text, which must outlive the pair. has_equals tells a bare
// "limit" from "limit=", whose value is empty.
struct QueryPair {
    std::string_view key;
    std::string_view value;
    bool has_equals;
};

// Splits without decoding and keeps empty pieces: "a=1&&b" gives a with 1, an empty key, and b
// without an equals sign. The first = in a piece splits it, so "a=b=c" has the value b=c.
std::vector<QueryPair> query_pairs(std::string_view query) {
    std::vector<QueryPair> pairs;
    if (query.empty()) return pairs;
    std::size_t start = 0;
    while (true) {
        const std::size_t amp = query.find('&', start);
        const std::string_view pair = query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        const std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos) pairs.push_back({pair, {}, false});
        else pairs.push_back({pair.substr(0, eq), pair.substr(eq + 1), true});
        if (amp == std::string_view::npos) break;
        // After a trailing & this equals the length; substr then yields an empty last piece, not
        // an exception.
        start = amp + 1;
    }
    return pairs;
}

std::string name_with(std::string_view key, std::string_view suffix) { return std::string(key) + std::string(suffix); }

}  // namespace

// The first limit with an equals sign decides, even when unreadable: "limit=x&limit=5" gives 200.
// A readable number is clamped, 0 to 1 and 5000 to 1000.
std::uint64_t parse_limit(std::string_view query) {
    for (const QueryPair& pair : query_pairs(query)) {
        if (!pair.has_equals || pair.key != "limit") continue;
        const auto value = base::decimal_value(pair.value);
        if (!value) return 200;
        if (*value == 0) return 1;
        return *value > 1000 ? 1000 : *value;
    }
    return 200;
}

// Unlike in parse_limit, an unreadable value is passed over: for the key offset,
// "offset=x&offset=7" gives 7.
std::optional<std::uint64_t> query_unsigned_value(std::string_view query, std::string_view key) {
    for (const QueryPair& pair : query_pairs(query)) {
        if (!pair.has_equals || pair.key != key) continue;
        if (const auto value = base::decimal_value(pair.value)) return value;
    }
    return std::nullopt;
}

// Other words than exact true and false are skipped, so "visible_only=1&visible_only=false" gives
// false. Finding nothing leaves the default to the caller.
std::optional<bool> parse_visible_only(std::string_view query) {
    for (const QueryPair& pair : query_pairs(query)) {
        if (!pair.has_equals || pair.key != "visible_only") continue;
        if (pair.value == "true") return true;
        if (pair.value == "false") return false;
    }
    return std::nullopt;
}

// The pointer leads into body and holds only while body lives unchanged. A member holding JSON
// null gives a real pointer, so callers that treat null as absent test for it themselves.
const Body* body_member(const Body& body, std::string_view key) {
    if (!body.is_object()) return nullptr;
    const auto it = body.find(std::string(key));
    return it == body.end() ? nullptr : &*it;
}

// Takes body_member's result directly, a null pointer included. -3 and 3.0 are refused, being
// stored as signed and floating numbers.
std::optional<std::uint64_t> non_negative_integer(const Body* value) {
    if (value == nullptr || !value->is_number_unsigned()) return std::nullopt;
    return value->get<std::uint64_t>();
}

RuleResult<std::optional<bool>> optional_bool_field(const Body& body, std::string_view key) {
    const Body* value = body_member(body, key);
    if (value == nullptr || value->is_null()) return std::optional<bool>();
    if (!value->is_boolean()) return err(http::bad_request_reply("waveform_view_invalid", name_with(key, " must be true or false")));
    return std::optional<bool>(value->get<bool>());
}

// Missing, non-string and blank values leave trimmed empty and share the first error. trimmed is a
// view into body, copied into the path at the end.
RuleResult<std::filesystem::path> required_local_path(const Body& body, std::string_view key, std::string_view code) {
    const Body* value = body_member(body, key);
    std::string_view trimmed;
    if (value != nullptr && value->is_string()) trimmed = base::trim_unicode_space(value->get_ref<const std::string&>());
    if (trimmed.empty()) return err(http::bad_request_reply(code, name_with(key, " must be a non-empty path")));
    switch (local_path_verdict(trimmed)) {
        case LocalPathVerdict::NotAbsolute:
            return err(http::bad_request_reply(code, name_with(key, " must be an absolute local path")));
        case LocalPathVerdict::NotLocalDrive:
            return err(http::bad_request_reply(code, name_with(key, " must be a local drive path, not a network share or device path")));
        case LocalPathVerdict::ControlCharacter:
            return err(http::bad_request_reply(code, name_with(key, " must not contain control characters")));
        case LocalPathVerdict::Accepted: break;
    }
    return std::filesystem::path(std::string(trimmed));
}

// Null means left out, but an empty string is an error, since required_local_path refuses it.
RuleResult<std::optional<std::filesystem::path>> optional_local_path(const Body& body, std::string_view key) {
    const Body* value = body_member(body, key);
    if (value == nullptr || value->is_null()) return std::optional<std::filesystem::path>();
    auto path = required_local_path(body, key, "device_file_path_invalid");
    if (!path) return err(std::move(path.error()));
    return std::optional<std::filesystem::path>(std::move(path.value()));
}

// Works on the last component, so "/a.d/b" has no extension. "x.tar.gz" gives gz without the dot,
// and a leading dot belongs to the name: ".vcd" gives nothing.
std::string_view path_extension(std::string_view text) {
    const std::size_t separator = text.find_last_of("\\/");
    const std::string_view name = separator == std::string_view::npos ? text : text.substr(separator + 1);
    if (name == "..") return {};
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

RuleResult<std::filesystem::path> required_path_with_extension(const Body& body, std::string_view extension,
                                                               std::string_view code) {
    auto path = required_local_path(body, "path", code);
    if (!path) return path;
    if (path_extension(path.value().native()) != extension)
        return err(http::bad_request_reply(code, "path must use the lowercase ." + std::string(extension) + " extension"));
    return path;
}

RuleResult<WaveformTarget> parse_waveform_target(const Body& body) {
    const Body* value = body_member(body, "target");
    if (value != nullptr && value->is_string()) {
        if (*value == "main_waveform") return WaveformTarget::MainWaveform;
        if (*value == "cpu_package") return WaveformTarget::CpuPackage;
    }
    return err(http::bad_request_reply("waveform_target_required",
                                       "target is required and must be exactly main_waveform or cpu_package"));
}

RuleResult<std::vector<std::uint64_t>> parse_source_indices(const Body& body) {
    constexpr std::string_view code = "waveform_signal_sources_invalid";
    const Body* list = body_member(body, "source_indices");
    if (list == nullptr || !list->is_array() || list->empty() || list->size() > 3200)
        return err(http::bad_request_reply(code, "source_indices must contain 1 through 3200 unique non-negative integers"));
    std::vector<std::uint64_t> indices;
    indices.reserve(list->size());
    for (const Body& element : *list) {
        const auto index = non_negative_integer(&element);
        if (!index) return err(http::bad_request_reply(code, "source_indices must contain only non-negative integers"));
        indices.push_back(*index);
    }
    // Duplicates are looked for after the types, so [1, 1, "x"] reports the non-integer. The set
    // finds them while indices keeps the request's order.
    std::unordered_set<std::uint64_t> seen;
    for (const std::uint64_t index : indices)
        if (!seen.insert(index).second)
            return err(http::bad_request_reply(code, "source_indices must not contain duplicate pin indexes"));
    return indices;
}

bool is_bounded_utf8_text(std::string_view text) {
    // The limit counts bytes, not characters: 4096 has room for 1365 three-byte characters.
    if (text.empty() || text.size() > 4096 || !base::is_valid_utf8(text)) return false;
    for (std::size_t i = 0; i < text.size();) {
        const auto [code, length] = base::decode_utf8_at(text, i);
        // Tab, line feed and carriage return pass; the other controls below 0x20, 0x7F and 0x80
        // through 0x9F do not.
        const bool displayable = code == 0x09 || code == 0x0A || code == 0x0D || (code >= 0x20 && code <= 0x7E) || code >= 0xA0;
        // A zero length must stop here, or i would not advance and the loop would not end.
        if (!displayable || length == 0) return false;
        i += length;
    }
    return true;
}

}  // namespace qv::agent
