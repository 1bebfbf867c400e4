#pragma once
// Files compiled into the program: the built-in fonts, the agreement text and the notices.

#include <span>
#include <string_view>

namespace qv::ui::shell {

std::span<const unsigned char> inter_regular_font();
std::span<const unsigned char> inter_semibold_font();
std::span<const unsigned char> monospace_font();
std::span<const unsigned char> lucide_icon_font();
std::string_view agreement_text();
// The whole third-party notices text, as saved by "Save as a text file".
std::string_view third_party_notices_text();

struct FontNotice {
    std::string_view title;
    std::string_view licence;
};
// Inter, JetBrains Mono and Lucide, in that order.
std::span<const FontNotice> font_and_icon_notices();

}  // namespace qv::ui::shell