#pragma once
// The two working copies the strict CPU BSDL reader searches: the text without comments, and
// the same text with every string literal blanked out so that keywords, ';' and parentheses
// inside literals are never taken for structure. Both have the same byte positions.

#include <string>
#include <string_view>

#include "base/result.h"
#include "cpu_models/cpu_bsdl_error.h"

namespace qv::cpu_models {

// Every line cut at its first "--" (inside a literal too) and ended with one line feed; a
// carriage return before a line feed goes with it, and an empty last line is dropped.
std::string strip_bsdl_comments(std::string_view text);

// The text with each literal, quotes included, overwritten by blanks; "" inside a literal is
// an escaped quote. A literal left open gives EntityNotUnique.
Result<std::string, CpuBsdlError> mask_bsdl_literals(std::string_view unmasked);

}  // namespace qv::cpu_models
