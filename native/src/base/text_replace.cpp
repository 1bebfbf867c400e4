/*
 * Edits the string in place, searching on past each insertion, so turning "a" into "aa" still
 * ends.
 */
#include "base/text_replace.h"

namespace qv::base {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace qv::base
