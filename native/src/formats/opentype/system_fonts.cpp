/*
 * Works out the Windows fonts folder from two environment values and picks a face of a loaded font
 * by the ending of its family name.
 */
#include "formats/opentype/system_fonts.h"

#include "formats/opentype/font_tables.h"

#include <string>

namespace qv::formats::opentype {

std::optional<std::filesystem::path> windows_fonts_folder(const char* system_root, const char* windir) {
    if (system_root != nullptr && *system_root != '\0') return std::filesystem::path(system_root) / "Fonts";
    if (windir != nullptr && *windir != '\0') return std::filesystem::path(windir) / "Fonts";
    return std::nullopt;
}

// Suffix order outranks face order: every face is tried against the first suffix before the second
// is used. With faces "Sans" and "Sans UI" and the suffix " UI", the result is 1.
std::uint32_t choose_face(std::span<const std::uint8_t> data, const std::vector<std::string_view>& suffixes) {
    const auto faces = font_collection_face(data);
    std::vector<std::string> names;
    names.reserve(faces.size());
    for (auto offset : faces) names.push_back(read_font_family_names(data, offset));
    for (auto suffix : suffixes) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto& name = names[i];
            // Without the size test the start position would wrap and compare() would throw.
            if (name.size() >= 3 && name.size() >= suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                return static_cast<std::uint32_t>(i);
            }
        }
    }
    return 0;
}

}  // namespace qv::formats::opentype
