#pragma once
// The system's Traditional Chinese UI font: where to look for it and which face of it to use.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qv::formats::opentype {

inline constexpr std::string_view REGULAR_SYSTEM_FONT_CANDIDATES[] = {"msjh.ttc", "NotoSansTC-VF.ttf", "msyh.ttc"};
inline constexpr std::string_view BOLD_SYSTEM_FONT_CANDIDATES[] = {"msjhbd.ttc", "NotoSansTC-VF.ttf", "msyhbd.ttc"};

// SystemRoot when set and not empty, else WINDIR; each joined with "Fonts".
std::optional<std::filesystem::path> windows_fonts_folder(const char* system_root, const char* windir);

// The index of the face to use: the first whose family name ends with one of the suffixes
// (tried in order; " UI" names the Windows UI faces), else 0.
std::uint32_t choose_face(std::span<const std::uint8_t> data, const std::vector<std::string_view>& suffixes);

}  // namespace qv::formats::opentype