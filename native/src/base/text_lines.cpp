/*
 * Cuts the text into views, so the caller's buffer must outlive the result; "a\n\nb" gives "a", ""
 * and "b".
 */
#include "base/text_lines.h"

namespace qv::base {

std::vector<std::string_view> text_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace qv::base
