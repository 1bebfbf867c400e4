#pragma once
// Files compiled into the program: the built-in fonts and the agreement text.

#include <span>
#include <string_view>

namespace qv::ui::shell {

std::span<const unsigned char> inter_regular_font();
std::span<const unsigned char> inter_semibold_font();
std::span<const unsigned char> monospace_font();
std::span<const unsigned char> lucide_icon_font();
std::string_view agreement_text();

}  // namespace qv::ui::shell