#include "formats/opentype/system_fonts.h"

#include "formats/opentype/font_tables.h"

#include <fstream>
#include <iterator>

namespace qv::formats::opentype {

std::optional<std::vector<std::uint8_t>> read_font_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::optional<std::filesystem::path> windows_fonts_folder(const char* system_root, const char* windir) {
    if (system_root != nullptr && *system_root != '\0') return std::filesystem::path(system_root) / "Fonts";
    if (windir != nullptr && *windir != '\0') return std::filesystem::path(windir) / "Fonts";
    return std::nullopt;
}

std::uint32_t choose_face(std::span<const std::uint8_t> data, const std::vector<std::string_view>& suffixes) {
    const auto faces = font_collection_face(data);
    std::vector<std::string> names;
    names.reserve(faces.size());
    for (auto offset : faces) names.push_back(read_font_family_names(data, offset));
    for (auto suffix : suffixes) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto& name = names[i];
            if (name.size() >= 3 && name.size() >= suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                return static_cast<std::uint32_t>(i);
            }
        }
    }
    return 0;
}

std::optional<SystemFont> find_system_font(const std::vector<std::filesystem::path>& candidates, std::uint16_t weight,
                                           const std::vector<std::string_view>& face_suffixes,
                                           const FontFileReader& reader) {
    for (const auto& path : candidates) {
        auto bytes = reader(path);
        if (!bytes || bytes->empty()) continue;
        SystemFont font;
        font.path = path;
        font.face_index = choose_face(*bytes, face_suffixes);
        const auto faces = font_collection_face(*bytes);
        if (font.face_index < faces.size() && face_has_table(*bytes, faces[font.face_index], "fvar")) {
            font.wght = weight;
        }
        font.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
        return font;
    }
    return std::nullopt;
}

}  // namespace qv::formats::opentype