#pragma once
// The font file the system's font configuration (fontconfig) picks for a pattern.

#include <filesystem>
#include <optional>
#include <string_view>

namespace qv::platform {

// The matched file, or nothing when fontconfig is not usable or its match's family name does not
// contain `family_part` (fontconfig otherwise offers any font at all).
std::optional<std::filesystem::path> matching_font_file(const char* pattern, std::string_view family_part);

}  // namespace qv::platform
