#pragma once
// Filling placeholders in script templates and message texts.

#include <string>
#include <string_view>

namespace qv::base {

// Replaces every occurrence of `from` in `text` by `to`, left to right; what `to` brings in is
// never searched again. An empty `from` leaves the text as it is.
void replace_all(std::string& text, std::string_view from, std::string_view to);

}  // namespace qv::base
