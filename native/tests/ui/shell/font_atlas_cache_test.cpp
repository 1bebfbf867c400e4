// The baked atlas kept between starts: a start with the same fonts restores the bake the last one
// left, pixel for pixel and glyph for glyph; a file of other fonts, or one cut short or damaged,
// is never used: the atlas is baked again and the new bake is left in its place.
#include "ui/shell/font_atlas_cache.h"

#include "app/view/baked_glyphs.h"
#include "app/window/font_atlas_file.h"
#include "base/gzip_blocks.h"
#include "ui/shell/font_setup.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "support/test_files.h"

namespace qv::ui::shell {
namespace {

using app::view::GlyphCoverage;

// Bakes font atlases with and without a cache file and compares the results in full. A bake made
// without a file is the reference; bakes given the file must equal it whether they restored it or
// had to build again. Equality alone can't tell those two apart, so one test plants a changed
// pixel in a file that is otherwise valid, and another checks that unusable files are replaced
// byte for byte. A last test checks which font settings change the key.
struct Bake {
    ImFontAtlas atlas;
    std::unique_ptr<UiFonts> fonts;
};

// Passing nullopt bakes without a file. The result lives on the heap because the fonts point back
// to their atlas, whose address must not change.
std::unique_ptr<Bake> bake(GlyphCoverage coverage, const std::optional<std::filesystem::path>& cache_file) {
    auto b = std::make_unique<Bake>();
    b->fonts = setup_fonts(b->atlas, coverage, {}, cache_file);
    return b;
}

// Floats are compared exactly, with no tolerance: a restored glyph must be a copy, not merely
// close.
bool same_glyph(const ImFontGlyph& a, const ImFontGlyph& b) {
    return a.Codepoint == b.Codepoint && a.Colored == b.Colored && a.Visible == b.Visible && a.AdvanceX == b.AdvanceX &&
           a.X0 == b.X0 && a.Y0 == b.Y0 && a.X1 == b.X1 && a.Y1 == b.Y1 && a.U0 == b.U0 && a.V0 == b.V0 && a.U1 == b.U1 &&
           a.V1 == b.V1;
}

template <typename T>
bool same_vector(const ImVector<T>& a, const ImVector<T>& b) {
    // An empty ImVector may have a null Data pointer, which memcmp must not be given. Comparing
    // sizes first also keeps the read inside both buffers.
    return a.Size == b.Size && (a.Size == 0 || std::memcmp(a.Data, b.Data, sizeof(T) * static_cast<std::size_t>(a.Size)) == 0);
}

// Everything drawing reads of an atlas and its fonts.
void expect_same_bake(const ImFontAtlas& a, const ImFontAtlas& b) {
    ASSERT_TRUE(b.TexReady);
    // The sizes must stop the test when they differ, because the comparison of pixels below reads
    // a's width times height from both atlases.
    ASSERT_EQ(a.TexWidth, b.TexWidth);
    ASSERT_EQ(a.TexHeight, b.TexHeight);
    EXPECT_EQ(std::memcmp(a.TexPixelsAlpha8, b.TexPixelsAlpha8, static_cast<std::size_t>(a.TexWidth * a.TexHeight)), 0);
    EXPECT_EQ(a.TexUvScale.x, b.TexUvScale.x);
    EXPECT_EQ(a.TexUvWhitePixel.x, b.TexUvWhitePixel.x);
    EXPECT_EQ(a.TexUvWhitePixel.y, b.TexUvWhitePixel.y);
    EXPECT_EQ(std::memcmp(a.TexUvLines, b.TexUvLines, sizeof a.TexUvLines), 0);
    ASSERT_EQ(a.CustomRects.Size, b.CustomRects.Size);
    for (int i = 0; i < a.CustomRects.Size; ++i) {
        EXPECT_EQ(a.CustomRects[i].X, b.CustomRects[i].X);
        EXPECT_EQ(a.CustomRects[i].Y, b.CustomRects[i].Y);
    }
    ASSERT_EQ(a.Fonts.Size, b.Fonts.Size);
    for (int i = 0; i < a.Fonts.Size; ++i) {
        const ImFont& fa = *a.Fonts[i];
        const ImFont& fb = *b.Fonts[i];
        EXPECT_EQ(fa.FontSize, fb.FontSize) << i;
        EXPECT_EQ(fa.Ascent, fb.Ascent) << i;
        EXPECT_EQ(fa.Descent, fb.Descent) << i;
        EXPECT_EQ(fa.ConfigDataCount, fb.ConfigDataCount) << i;
        // Each font points into its own atlas's source array, so the offsets can be equal but
        // never the pointers.
        EXPECT_EQ(fa.ConfigData - a.ConfigData.Data, fb.ConfigData - b.ConfigData.Data) << i;
        // The fonts in b must point to b itself; a pointer carried over from the atlas that was
        // saved would fail here.
        EXPECT_EQ(fb.ContainerAtlas, &b) << i;
        EXPECT_EQ(fa.FallbackChar, fb.FallbackChar) << i;
        EXPECT_EQ(fa.EllipsisChar, fb.EllipsisChar) << i;
        EXPECT_EQ(fa.DotChar, fb.DotChar) << i;
        EXPECT_EQ(fa.FallbackAdvanceX, fb.FallbackAdvanceX) << i;
        // An ASSERT, since the loop below indexes both glyph lists by the first one's size.
        ASSERT_EQ(fa.Glyphs.Size, fb.Glyphs.Size) << i;
        for (int g = 0; g < fa.Glyphs.Size; ++g) EXPECT_TRUE(same_glyph(fa.Glyphs[g], fb.Glyphs[g])) << i << " " << g;
        EXPECT_TRUE(same_vector(fa.IndexLookup, fb.IndexLookup)) << i;
        EXPECT_TRUE(same_vector(fa.IndexAdvanceX, fb.IndexAdvanceX)) << i;
    }
}

// The file ends with the atlas's pixels and a CRC-32 of everything before it: a pixel changed
// there with the CRC made to match is a file that is whole, and shows whether it was used.
std::string with_first_pixel_changed(std::string bytes, int width, int height) {
    // Counts back from the end: a 512 by 128 atlas has 65,536 pixels, so the first lies 65,540
    // bytes before the end.
    const std::size_t pixel = bytes.size() - 4 - static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // XOR with a value other than zero changes any byte, whatever the pixel was.
    bytes[pixel] = static_cast<char>(bytes[pixel] ^ 0x5A);
    // Has to follow the change of the pixel and leaves out the last four bytes, where the checksum
    // itself goes.
    const std::uint32_t crc = base::gzip_crc32(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size() - 4});
    std::memcpy(bytes.data() + bytes.size() - 4, &crc, 4);
    return bytes;
}

TEST(FontAtlasCache, TheNextStartRestoresTheBakeTheLastOneLeft) {
    test::TempFolder folder;
    const auto file = app::font_atlas_file(folder.path());
    // The reference for this test, baked without touching the file.
    const auto fresh = bake(GlyphCoverage::EnglishOnly, std::nullopt);

    // No file exists yet, so this call bakes and leaves one. Comparing it with the reference shows
    // that saving did not alter the atlas.
    const auto first = bake(GlyphCoverage::EnglishOnly, file);
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    expect_same_bake(fresh->atlas, first->atlas);
    const auto second = bake(GlyphCoverage::EnglishOnly, file);
    expect_same_bake(fresh->atlas, second->atlas);
    // The fonts the pages use are the restored atlas's own.
    for (ImFont* font : {second->fonts->body, second->fonts->heading, second->fonts->title}) {
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->ContainerAtlas, &second->atlas);
        // The plain lookup would return the fallback glyph for a missing letter; this one returns
        // null.
        EXPECT_NE(font->FindGlyphNoFallback('A'), nullptr);
    }

    // What the third start draws is what the file holds.
    test::write_file(file, with_first_pixel_changed(test::read_file(file), fresh->atlas.TexWidth, fresh->atlas.TexHeight));
    const auto third = bake(GlyphCoverage::EnglishOnly, file);
    // The changed pixel can only have come from the file. A new bake would have given the
    // reference's value, so this proves that the file was used.
    EXPECT_EQ(third->atlas.TexPixelsAlpha8[0], fresh->atlas.TexPixelsAlpha8[0] ^ 0x5A);
}

TEST(FontAtlasCache, AFileThatIsNotThisBakeIsBakedOverAndReplaced) {
    test::TempFolder folder;
    const auto file = app::font_atlas_file(folder.path());
    const auto fresh = bake(GlyphCoverage::EnglishOnly, std::nullopt);
    (void)bake(GlyphCoverage::EnglishOnly, file);
    // Kept as the exact bytes that each replaced file must have again.
    const std::string whole = test::read_file(file);
    ASSERT_GT(whole.size(), 1000u);
    const auto other_fonts = [] {
        ImFontAtlas other;
        other.AddFontDefault();
        // The key is taken before Build, from the font sources alone.
        const auto key = font_atlas_key(other);
        other.Build();
        const auto bytes = encode_baked_atlas(other, key);
        return std::string(bytes.begin(), bytes.end());
    }();
    // A whole file of this bake's key whose fonts break what ImGui's lookup tables rely on.
    const auto this_key_with = [&](const std::function<void(ImFontAtlas&)>& change) {
        const auto changed = bake(GlyphCoverage::EnglishOnly, std::nullopt);
        change(changed->atlas);
        FontAtlasKey key{};  // after the file's magic and format number
        // The text is 20 bytes long and the format number 4, so the key starts at byte 24. With
        // the right key in place, only a check of the contents can reject the file.
        std::memcpy(key.data(), whole.data() + std::strlen("quellmar font atlas\n") + 4, key.size());
        const auto bytes = encode_baked_atlas(changed->atlas, key);
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string no_glyphs = this_key_with([](ImFontAtlas& atlas) { atlas.Fonts[0]->Glyphs.clear(); });
    const std::string sources_past_the_atlas = this_key_with([](ImFontAtlas& atlas) {
        ImFont& last = *atlas.Fonts.back();
        // Claims one source more than is left: with 5 sources and the last font's starting at 3,
        // the count becomes 5 - 3 + 1 = 3 where only 2 remain.
        last.ConfigDataCount = static_cast<short>(atlas.ConfigData.Size - (last.ConfigData - atlas.ConfigData.Data) + 1);
    });

    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"the bake of other fonts", [&] { test::write_file(file, other_fonts); }},
        {"cut to half", [&] { test::write_file(file, whole.substr(0, whole.size() / 2)); }},
        {"one byte short", [&] { test::write_file(file, whole.substr(0, whole.size() - 1)); }},
        {"one byte more", [&] { test::write_file(file, whole + "x"); }},
        {"a byte changed", [&] {
             std::string damaged = whole;
             // Flips one bit and leaves the checksum as it was, so the two no longer agree.
             damaged[damaged.size() / 3] = static_cast<char>(damaged[damaged.size() / 3] ^ 1);
             test::write_file(file, damaged);
         }},
        {"empty", [&] { test::write_file(file, ""); }},
        {"a font without glyphs", [&] { test::write_file(file, no_glyphs); }},
        {"a font's sources past the atlas's", [&] { test::write_file(file, sources_past_the_atlas); }},
        {"a folder", [&] {
             // The file has to go first, as a folder can't be created under a name that a file
             // holds.
             std::filesystem::remove(file);
             std::filesystem::create_directories(file);
         }},
    };
    // Each case sets up the whole file again, so none depends on what the one before it left.
    for (const auto& c : cases) {
        c.make();
        const auto baked = bake(GlyphCoverage::EnglishOnly, file);
        expect_same_bake(fresh->atlas, baked->atlas);
        // A folder in the way still has to give a good bake, but no replaced file is expected. It
        // is removed here because a file could not be written in its place.
        if (std::filesystem::is_directory(file)) {
            std::filesystem::remove_all(file);
            continue;
        }
        // Holds only because the same fonts encode to the same bytes every time.
        EXPECT_EQ(test::read_file(file), whole) << c.what << ": the file was not replaced by the new bake";
    }
}

TEST(FontAtlasCache, TheKeyFollowsWhatTheBakeReads) {
    // Builds a key from three settings without baking; the atlas is gone once the key is returned.
    const auto key_of = [](float size, int oversample, const ImWchar* ranges) {
        ImFontAtlas atlas;
        ImFontConfig config;
        config.SizePixels = size;
        config.OversampleH = oversample;
        config.GlyphRanges = ranges;
        atlas.AddFontDefault(&config);  // a copy of the font's bytes at a new address each time
        return font_atlas_key(atlas);
    };
    // ImGui reads ranges as pairs of first and last character ending in zero, and keeps the
    // pointer instead of a copy, so the arrays must outlive the atlas.
    static const ImWchar latin[] = {0x20, 0xFF, 0};
    static const ImWchar ascii[] = {0x20, 0x7F, 0};
    const auto base = key_of(13, 2, latin);
    // Equal keys from two separate atlases show that the address of the font's bytes plays no
    // part.
    EXPECT_EQ(key_of(13, 2, latin), base);
    // From here each line changes one setting from the base: the size, the oversampling, then the
    // ranges. A key that ignored one of them would let a stale atlas be restored.
    EXPECT_NE(key_of(14, 2, latin), base);
    EXPECT_NE(key_of(13, 1, latin), base);
    EXPECT_NE(key_of(13, 2, ascii), base);
}

}  // namespace
}  // namespace qv::ui::shell
