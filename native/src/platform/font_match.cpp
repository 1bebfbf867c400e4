/*
 * Asks fontconfig for its best match to a pattern and accepts it only if the family name fits,
 * using a configuration loaded for this one call and destroyed at its end.
 */
#include "platform/font_match.h"

#include <fontconfig/fontconfig.h>

namespace qv::platform {

std::optional<std::filesystem::path> matching_font_file(const char* pattern_text, std::string_view family_part) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return std::nullopt;
    std::optional<std::filesystem::path> found;
    if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text))) {
        // FcFontMatch expects both substitutions to have been applied to the pattern first.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* file = nullptr;
            FcChar8* family = nullptr;
            // Only the first family name is compared, case included. Both strings belong to the
            // match, so the path is copied before the match is destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                std::string_view(reinterpret_cast<const char*>(family)).find(family_part) != std::string_view::npos) {
                found = std::filesystem::path(reinterpret_cast<const char*>(file));
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return found;
}

}  // namespace qv::platform
