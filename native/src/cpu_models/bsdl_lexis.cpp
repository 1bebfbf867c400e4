/*
 * Holds the character-level rules behind the entity and attribute readers: skipping white space,
 * checking names and folding their case.
 */
#include "cpu_models/bsdl_lexis.h"

#include "base/ascii_text.h"

namespace qv::cpu_models {

// Gives text.size() when only white space is left, so callers must test the result before
// indexing.
std::size_t skip_bsdl_space(std::string_view text, std::size_t pos) {
    while (pos < text.size() && is_bsdl_space(text[pos])) ++pos;
    return pos;
}

bool is_strict_identifier(std::string_view text) {
    if (text.empty() || text.size() > 256) return false;
    if (!is_ascii_letter(text.front())) return false;
    if (!is_ascii_letter(text.back()) && !is_ascii_digit(text.back())) return false;
    char previous = '\0';
    for (char c : text) {
        if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '_') return false;
        // A_1 passes, A__1 does not.
        if (c == '_' && previous == '_') return false;
        previous = c;
    }
    return true;
}

std::string fold_name(std::string_view name) { return base::ascii_upper(name); }

}  // namespace qv::cpu_models
