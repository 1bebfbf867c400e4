#pragma once
// The system's Traditional Chinese UI font: which file, which face of it, which weight.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::formats::opentype {

inline constexpr std::string_view REGULAR_SYSTEM_FONT_CANDIDATES[] = {"msjh.ttc", "NotoSansTC-VF.ttf", "msyh.ttc"};
inline constexpr std::string_view BOLD_SYSTEM_FONT_CANDIDATES[] = {"msjhbd.ttc", "NotoSansTC-VF.ttf", "msyhbd.ttc"};
inline constexpr std::uint16_t REGULAR_WEIGHT = 400;
inline constexpr std::uint16_t BOLD_WEIGHT = 600;

struct SystemFont {
    std::filesystem::path path;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;  // kept for the whole run
    std::uint32_t face_index = 0;
    std::optional<std::uint16_t> wght;  // set only for a variable face
};

// Whole-file reader; nothing when the file cannot be read.
using FontFileReader = std::function<std::optional<std::vector<std::uint8_t>>(const std::filesystem::path&)>;
std::optional<std::vector<std::uint8_t>> read_font_file(const std::filesystem::path& path);

// SystemRoot when set and not empty, else WINDIR; each joined with "Fonts".
std::optional<std::filesystem::path> windows_fonts_folder(const char* system_root, const char* windir);

// The index of the face to use: the first whose family name ends with one of the suffixes
// (tried in order; " UI" names the Windows UI faces), else 0.
std::uint32_t choose_face(std::span<const std::uint8_t> data, const std::vector<std::string_view>& suffixes);

// The first readable, non-empty candidate decides; a file whose tables cannot be parsed still
// stops the search (face 0).
std::optional<SystemFont> find_system_font(const std::vector<std::filesystem::path>& candidates, std::uint16_t weight,
                                           const std::vector<std::string_view>& face_suffixes,
                                           const FontFileReader& reader = read_font_file);

}  // namespace qv::formats::opentype