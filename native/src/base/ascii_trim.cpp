/*
 * Narrows a view from both ends without copying, so the result points into the caller's text and
 * lives only as long; trim_to_option copies what is left into a string of its own.
 */
#include "base/ascii_trim.h"

namespace qv::base {
namespace {

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string_view trim_ascii_whitespace(std::string_view text) {
    while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<std::string> trim_to_option(std::string_view text) {
    const std::string_view trimmed = trim_ascii_whitespace(text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

}  // namespace qv::base
