#pragma once
// The language menu's entries, each in its own language and never translated. Their characters
// are baked with the fonts (baked_glyphs.h), so the menu reads right from the first frame.

#include <array>
#include <string_view>

namespace qv::app::view {

inline constexpr std::string_view LANGUAGE_NAME_ENGLISH = "English";
inline constexpr std::string_view LANGUAGE_NAME_CHINESE = "\xE7\xB9\x81\xE9\xAB\x94\xE4\xB8\xAD\xE6\x96\x87";  // 繁體中文
inline constexpr std::array<std::string_view, 2> LANGUAGE_NAMES = {LANGUAGE_NAME_ENGLISH, LANGUAGE_NAME_CHINESE};

}  // namespace qv::app::view
