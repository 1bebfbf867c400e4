/*
 * Checks and splits text by bytes, with no locale involved. The pieces handed back are views into
 * the caller's text, so that text must outlive them.
 */
#include "backends/openocd_tcl/tcl_words.h"

#include <algorithm>

namespace qv::backends::openocd_tcl {

bool is_plain_word(std::string_view text) {
    const auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '/' || c == '+' || c == '-';
    };
    return !text.empty() && text.front() != '-' && std::all_of(text.begin(), text.end(), allowed);
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    // For " ab\r\n", first is 1 and last is 2, which gives the two characters "ab".
    return text.substr(first, last - first + 1);
}

std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t\r\n", i);
        if (start == std::string_view::npos) break;
        std::size_t end = text.find_first_of(" \t\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        words.push_back(text.substr(start, end - start));
        // Resuming at the separator lets the next search skip a whole run of blanks, so no empty
        // word is produced.
        i = end;
    }
    return words;
}

}  // namespace qv::backends::openocd_tcl
