/*
 * Collapses the white space first, so that max_chars counts only characters that will be shown.
 */
#include "base/one_line_text.h"

#include "base/unicode_text.h"

namespace qv::base {

std::string clip_to_one_line(std::string_view text, std::size_t max_chars) {
    std::string joined = collapse_unicode_space(text);
    std::size_t at = 0;
    // Steps by whole decoded characters, so the cut never splits a UTF-8 sequence. With a limit of
    // 3, "abc" stays and "abcd" becomes "abc...".
    for (std::size_t chars = 0; at < joined.size() && chars < max_chars; ++chars) at += decode_utf8_at(joined, at).second;
    if (at >= joined.size()) return joined;
    joined.resize(at);
    return joined + "...";
}

}  // namespace qv::base
