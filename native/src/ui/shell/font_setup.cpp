#include "ui/shell/font_setup.h"

#include "app/view/baked_glyphs.h"
#include "app/view/visual_style.h"
#include "app/window/system_ui_fonts.h"
#include "i18n/builtin_translations.h"
#include "ui/shell/embedded_resources.h"
#include "ui/shell/font_atlas_cache.h"

#include <algorithm>
#include <cmath>

namespace qv::ui::shell {
namespace {

// Baked once each; other sizes are drawn scaled from the nearest larger one.
constexpr float ICON_SIZES[] = {16, 30};

// What the built-in text faces bake beyond Latin-1: the Greek Δ of cursor spans, dashes, the
// middle dot and ellipsis, arrows, the minus sign and the shapes the views draw as text.
constexpr ImWchar TEXT_FACE_RANGES[] = {0x0020, 0x00FF, 0x0370, 0x03FF, 0x2000, 0x206F, 0x2190, 0x21FF,
                                        0x2200, 0x22FF, 0x25A0, 0x25FF, 0};

// ImGui copies font data it does not own into every font made from it: the CJK collection
// (about 20 MB) four times over. The data is lent as if owned, so nothing is copied, and taken
// back as soon as the atlas is baked (or given up), so the atlas never frees what it did not
// allocate. Every lent file outlives the lender.
class LentFontData {
public:
    explicit LentFontData(ImFontAtlas& atlas) : atlas_(atlas) {}
    LentFontData(const LentFontData&) = delete;
    LentFontData& operator=(const LentFontData&) = delete;
    ~LentFontData() { take_back(); }

    ImFont* add(std::span<const unsigned char> data, float size, ImFontConfig config, const ImWchar* ranges) {
        config.FontDataOwnedByAtlas = true;  // read as "do not copy"; undone by take_back()
        lent_.push_back(data.data());
        return atlas_.AddFontFromMemoryTTF(const_cast<unsigned char*>(data.data()), static_cast<int>(data.size()),
                                           size, &config, ranges);
    }

    void take_back() {
        for (ImFontConfig& config : atlas_.ConfigData) {
            if (std::find(lent_.begin(), lent_.end(), config.FontData) == lent_.end()) continue;
            config.FontData = nullptr;
            config.FontDataSize = 0;
            config.FontDataOwnedByAtlas = false;
        }
        lent_.clear();
    }

private:
    ImFontAtlas& atlas_;
    std::vector<const void*> lent_;
};

ImFontConfig text_config(bool merge) {
    ImFontConfig config;
    config.MergeMode = merge;
    config.OversampleH = 2;
    config.OversampleV = 1;
    return config;
}

ImFont* add_embedded(LentFontData& lender, std::span<const unsigned char> data, float size, bool merge = false,
                     const ImWchar* ranges = nullptr) {
    return lender.add(data, size, text_config(merge), ranges);
}

void merge_system_font(LentFontData& lender, const app::SystemFace& font, float size, const ImWchar* ranges) {
    auto config = text_config(true);
    config.FontNo = static_cast<int>(font.face_index);
    config.OversampleH = 1;  // thousands of CJK glyphs: keep the atlas small
    lender.add(font.file.bytes(), size, config, ranges);
}

// ImGui's form of `ranges`: pairs of first and last, ended by 0; what ImWchar cannot hold is left out.
std::vector<ImWchar> imgui_ranges(const std::vector<app::view::GlyphRange>& ranges) {
    constexpr char32_t kLargest = static_cast<ImWchar>(~ImWchar{0});
    std::vector<ImWchar> out;
    for (const auto& r : ranges) {
        if (r.first > kLargest) break;
        out.push_back(static_cast<ImWchar>(r.first));
        out.push_back(static_cast<ImWchar>(std::min(r.last, kLargest)));
    }
    out.push_back(0);
    return out;
}

}  // namespace

ImFont* UiFonts::icon_font(float size) const {
    ImFont* best = nullptr;
    float distance = 1e9f;
    for (const auto& [baked, font] : icons) {
        if (std::fabs(baked - size) < distance) {
            distance = std::fabs(baked - size);
            best = font;
        }
    }
    return best;
}

std::unique_ptr<UiFonts> setup_fonts(ImGuiIO& io) {
    auto fonts = setup_fonts(*io.Fonts);
    io.FontDefault = fonts->body;
    return fonts;
}

// `a` and `b` in ImGui's form as one list.
std::vector<ImWchar> joined(const ImWchar* a, const std::vector<ImWchar>& b) {
    std::vector<ImWchar> out;
    for (; a != nullptr && *a != 0; ++a) out.push_back(*a);
    for (const ImWchar c : b)
        if (c != 0) out.push_back(c);
    out.push_back(0);
    return out;
}

std::unique_ptr<UiFonts> setup_fonts(ImFontAtlas& atlas) { return setup_fonts(atlas, {}); }

std::unique_ptr<UiFonts> setup_fonts(ImFontAtlas& atlas, const std::vector<app::view::GlyphRange>& extra) {
    return setup_fonts(atlas, app::view::GlyphCoverage::EveryLanguage, extra);
}

std::unique_ptr<UiFonts> setup_fonts(ImFontAtlas& atlas, app::view::GlyphCoverage coverage,
                                     const std::vector<app::view::GlyphRange>& extra) {
    return setup_fonts(atlas, coverage, extra, std::nullopt);
}

std::unique_ptr<UiFonts> setup_fonts(ImFontAtlas& atlas, app::view::GlyphCoverage coverage,
                                     const std::vector<app::view::GlyphRange>& extra,
                                     const std::optional<std::filesystem::path>& cache_file) {
    auto fonts = std::make_unique<UiFonts>();
    fonts->coverage = coverage;
    // Mapped only until the atlas is baked; the pages never read are never loaded.
    const auto system_faces = app::find_chinese_ui_fonts();
    const auto& regular_system = system_faces.first;
    const auto& bold_system = system_faces.second;
    fonts->system_cjk_font = regular_system.has_value() || bold_system.has_value();
    if (fonts->system_cjk_font) {
        // Only the characters the program shows are baked: whole CJK blocks cost about a
        // second of start-up and their atlas stays in memory. User data outside them falls back.
        fonts->cjk_ranges = imgui_ranges(app::view::system_face_glyph_ranges(coverage));
        fonts->cjk_body_ranges = fonts->cjk_ranges;
    }
    std::vector<ImWchar> extra_pairs;  // without the closing 0
    if (!extra.empty()) {
        fonts->extra_ranges = imgui_ranges(extra);
        extra_pairs.assign(fonts->extra_ranges.begin(), fonts->extra_ranges.end() - 1);
        if (fonts->system_cjk_font) {
            fonts->cjk_ranges = joined(fonts->cjk_ranges.data(), extra_pairs);
            fonts->cjk_body_ranges = fonts->cjk_ranges;
        }
    }
    fonts->text_face_ranges = joined(TEXT_FACE_RANGES, extra_pairs);
    const ImWchar* cjk = fonts->cjk_ranges.empty() ? nullptr : fonts->cjk_ranges.data();
    const ImWchar* cjk_body = fonts->cjk_body_ranges.empty() ? nullptr : fonts->cjk_body_ranges.data();
    // The fonts that merge no system face take it for the extras alone.
    const ImWchar* extra_only = fonts->extra_ranges.empty() ? nullptr : fonts->extra_ranges.data();
    // The program's pictograms only, not the whole icon font.
    fonts->icon_ranges = imgui_ranges(app::view::icon_glyph_ranges());

    LentFontData lender(atlas);
    // A family: the built-in face first, then the system font, then ImGui's own default font.
    auto text_font = [&](std::span<const unsigned char> face, float size, const std::optional<app::SystemFace>& system,
                         const ImWchar* ranges) {
        ImFont* font = add_embedded(lender, face, size, false, fonts->text_face_ranges.data());
        if (system && ranges != nullptr) merge_system_font(lender, *system, size, ranges);
        ImFontConfig fallback;
        fallback.MergeMode = true;
        fallback.SizePixels = size;
        atlas.AddFontDefault(&fallback);
        return font;
    };
    const auto& semibold_system = bold_system ? bold_system : regular_system;
    const std::optional<app::SystemFace> no_system;
    const app::view::TextSizes sizes;
    fonts->body = text_font(inter_regular_font(), sizes.body, regular_system, cjk_body);
    fonts->button = fonts->body;
    fonts->small = text_font(inter_regular_font(), sizes.small, regular_system, cjk);
    fonts->monospace = text_font(monospace_font(), sizes.monospace, regular_system, cjk);
    // Ruler labels, badges and the time box: digits, units and letters only.
    fonts->mono_small = text_font(monospace_font(), sizes.small, extra_only ? regular_system : no_system, extra_only);
    fonts->heading = text_font(inter_semibold_font(), sizes.heading, semibold_system, cjk);
    // The agreement heading is English in both languages.
    fonts->title = text_font(inter_semibold_font(), 20, extra_only ? semibold_system : no_system, extra_only);

    for (float size : ICON_SIZES) {
        ImFont* icons = add_embedded(lender, lucide_icon_font(), size, false, fonts->icon_ranges.data());
        add_embedded(lender, inter_regular_font(), size, true);
        fonts->icons.emplace_back(size, icons);
    }
    if (cache_file) {
        const auto key = font_atlas_key(atlas);  // reads the lent font files
        if (!restore_baked_atlas_from(atlas, *cache_file, key)) {
            atlas.Build();
            store_baked_atlas(atlas, *cache_file, key);
        }
    } else {
        atlas.Build();
    }
    lender.take_back();
    return fonts;
}

void icon_label(const UiFonts& fonts, const app::view::IconText& icon) {
    ImGui::PushFont(fonts.icon_font(icon.size));
    ImGui::TextUnformatted(icon.glyph.c_str());
    ImGui::PopFont();
}

}  // namespace qv::ui::shell