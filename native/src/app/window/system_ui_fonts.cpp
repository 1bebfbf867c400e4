/*
 * Finds a regular and a bold Chinese system font and maps each into memory. Candidate paths come
 * from the Windows fonts folder or, when there is none, from a font match by family name. Each
 * list then goes through the same search, which keeps the first usable file and picks a face in
 * it.
 */
#include "app/window/system_ui_fonts.h"

#include "formats/opentype/system_fonts.h"
#include "platform/environment_variable.h"
#include "platform/font_match.h"

#include <string>

namespace qv::app {

std::optional<SystemFace> map_system_face(const std::vector<std::filesystem::path>& candidates,
                                          const std::vector<std::string_view>& suffixes) {
    for (const auto& path : candidates) {
        auto mapped = platform::MappedFile::open(path);
        // A file that cannot be mapped or is empty is passed over, and the next candidate gets its
        // turn.
        if (!mapped.ok() || mapped->bytes().empty()) continue;
        SystemFace face;
        face.path = path;
        // The face is chosen while `mapped` still holds the file; the move below hands the mapping
        // to the result, which keeps it for as long as it lives.
        face.face_index = formats::opentype::choose_face(mapped->bytes(), suffixes);
        face.file = std::move(*mapped);
        return face;
    }
    return std::nullopt;
}

std::pair<std::optional<SystemFace>, std::optional<SystemFace>> find_chinese_ui_fonts() {
    std::vector<std::filesystem::path> regular, bold;
    const auto system_root = platform::environment_variable("SystemRoot");
    const auto windir = platform::environment_variable("WINDIR");
    if (auto folder = formats::opentype::windows_fonts_folder(system_root ? system_root->c_str() : nullptr,
                                                              windir ? windir->c_str() : nullptr)) {
        for (auto name : formats::opentype::REGULAR_SYSTEM_FONT_CANDIDATES) regular.push_back(*folder / name);
        for (auto name : formats::opentype::BOLD_SYSTEM_FONT_CANDIDATES) bold.push_back(*folder / name);
    } else {
        // Only a face of the Traditional Chinese family counts.
        if (auto file = platform::matching_font_file("Noto Sans CJK TC:style=Regular", "CJK TC")) regular.push_back(*file);
        if (auto file = platform::matching_font_file("Noto Sans CJK TC:style=Bold", "CJK TC")) bold.push_back(*file);
    }
    // " UI" names the Windows UI faces; " TC" picks the Traditional Chinese face of a CJK collection.
    const std::vector<std::string_view> suffixes = {" UI", " TC"};
    // The two searches are independent, so one weight can be found while the other is none.
    return {map_system_face(regular, suffixes), map_system_face(bold, suffixes)};
}

}  // namespace qv::app
