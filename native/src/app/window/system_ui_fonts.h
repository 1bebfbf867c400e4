#pragma once
// The system's Traditional Chinese UI fonts the window merges into its text fonts: found once
// at start-up and mapped only while the font atlas is built.

#include "platform/mapped_file.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::app {

// A system font file mapped for the atlas build, and the face of it to bake.
struct SystemFace {
    std::filesystem::path path;
    std::uint32_t face_index = 0;
    platform::MappedFile file;
};

// The first of `candidates` that maps to a non-empty file decides, as the font lookup does;
// its face is the first whose family name ends with one of `suffixes`, else 0.
std::optional<SystemFace> map_system_face(const std::vector<std::filesystem::path>& candidates,
                                          const std::vector<std::string_view>& suffixes);

// The regular and bold Chinese fonts: the Windows Fonts folder when SystemRoot or WINDIR names
// one, otherwise the Traditional Chinese face that fontconfig finds.
std::pair<std::optional<SystemFace>, std::optional<SystemFace>> find_chinese_ui_fonts();

}  // namespace qv::app
