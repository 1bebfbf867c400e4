/*
 * Saves a baked ImGui font atlas to a file and puts it back later, so that the glyphs need not be
 * rasterised again. font_atlas_key digests the inputs of the bake; encoding writes the result
 * under that key, and restoring accepts bytes only when checksum, format and key match. Encoder
 * and decoder must keep one field order. Decoding finishes before the atlas is touched, so a
 * refused file leaves it unchanged and the caller can still bake.
 */
#include "ui/shell/font_atlas_cache.h"

#include "app/window/font_atlas_file.h"
#include "base/gzip_blocks.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

namespace qv::ui::shell {
namespace {

constexpr std::string_view MAGIC = "quellmar font atlas\n";
// Has to change whenever the saved fields or their order change. It goes into both the file and
// the key, so files of another format are refused.
constexpr std::uint32_t FORMAT = 1;
// A restore sets what ImGui 1.86's bake sets (ImFontAtlasBuildWithStbTruetype and
// ImFontAtlasBuildFinish); another version bakes at every start until that is checked again.
constexpr bool RESTORE_MATCHES_THIS_IMGUI = IMGUI_VERSION_NUM == 18600;
// Font files up to this size are checksummed whole; of larger ones (system CJK collections of
// tens of megabytes) the first and last pieces.
constexpr std::size_t WHOLE_FONT_BYTES = 4 << 20;
// Must not exceed WHOLE_FONT_BYTES, since digest_font_data subtracts it from any size above that
// limit.
constexpr std::size_t FONT_PIECE_BYTES = 64 << 10;
// At this limit both ways the pixels take 8192 * 8192 bytes, or 64 MiB, leaving 32 MiB of
// MAX_FILE_BYTES for the remaining fields.
constexpr int MAX_TEXTURE_SIDE = 8192;
// ImGui's lookup tables index a font's glyphs in 16 bits with 0xFFFF reserved, and the tab
// glyph is added to those the bake made.
constexpr std::uint32_t MAX_GLYPHS = 0xFFFE;
constexpr std::uint32_t MAX_CUSTOM_RECTS = 1 << 10;
constexpr std::uint64_t MAX_FILE_BYTES = 96ull << 20;

// Feeds values into one SHA-256 as their raw bytes. The width of a type therefore affects the key,
// and a type with padding must not be passed, as its padding bytes could differ between runs.
class Digest {
public:
    template <typename T>
    void value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        stream_.update({reinterpret_cast<const char*>(&v), sizeof v});
    }
    void bytes(const void* data, std::size_t size) {
        // The size goes first so that neighbouring runs cannot merge: "ab" then "c" digests
        // differently from "a" then "bc".
        value(size);
        stream_.update({static_cast<const char*>(data), size});
    }
    FontAtlasKey finish() { return stream_.finish(); }

private:
    base::Sha256Stream stream_;
};

// A font's bytes as their size and checksum: the atlas adds one font file under many sizes,
// and a digest of the whole of each would cost more than the bake saves.
void digest_font_data(Digest& d, const ImFontConfig& config) {
    const auto* data = static_cast<const std::uint8_t*>(config.FontData);
    const auto size = static_cast<std::size_t>(std::max(config.FontDataSize, 0));
    d.value(size);
    if (data == nullptr) return;
    if (size <= WHOLE_FONT_BYTES) return d.value(base::gzip_crc32({data, size}));
    // Of a 10 MiB font, the key covers the size, the first 64 KiB and the last 64 KiB.
    d.value(base::gzip_crc32({data, FONT_PIECE_BYTES}));
    d.value(base::gzip_crc32({data + size - FONT_PIECE_BYTES, FONT_PIECE_BYTES}));
}

// Turns a pointer, which differs between runs, into a position that does not. A font outside the
// list gives -1, which decode accepts as a rectangle without a font.
int index_of(const ImVector<ImFont*>& fonts, const ImFont* font) {
    for (int i = 0; i < fonts.Size; ++i)
        if (fonts[i] == font) return i;
    return -1;
}

// Little pieces of plain data, appended in the machine's byte order.
class Writer {
public:
    // Bytes go out as they lie in memory, padding included, which is why the two structs written
    // whole have their sizes asserted.
    template <typename T>
    void value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        out.insert(out.end(), p, p + sizeof v);
    }
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), p, p + size);
    }
    std::vector<std::uint8_t> out;
};

// A cursor over borrowed bytes. at_ never passes the end, so the subtraction in the checks cannot
// wrap, and a failed read leaves the position where it was.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
    template <typename T>
    bool value(T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (in_.size() - at_ < sizeof v) return false;
        std::memcpy(&v, in_.data() + at_, sizeof v);
        at_ += sizeof v;
        return true;
    }
    std::optional<std::span<const std::uint8_t>> bytes(std::size_t size) {
        if (in_.size() - at_ < size) return std::nullopt;
        const auto piece = in_.subspan(at_, size);
        at_ += size;
        return piece;
    }
    bool at_end() const { return at_ == in_.size(); }

private:
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
};

// Written and read whole: members of four bytes, or pairs of two, so there is no padding.
struct SavedGlyph {
    // ImFontGlyph keeps colour, visibility and codepoint in bit-fields, whose layout the compiler
    // chooses; here they have fixed places.
    std::uint32_t codepoint = 0;
    std::uint32_t flags = 0;  // 1: coloured, 2: visible
    float advance_x = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0, u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// Transferred field by field, because a struct holding a vector cannot be copied as raw bytes.
// config_index stands for the font's pointer into the atlas's ConfigData.
struct SavedFont {
    float font_size = 0, ascent = 0, descent = 0;
    std::int32_t config_index = 0, config_count = 0, metrics_total_surface = 0;
    ImWchar fallback_char = 0, ellipsis_char = 0, dot_char = 0;
    std::vector<ImFontGlyph> glyphs;
};

// Eleven members of four bytes make 44; a larger size would mean padding.
static_assert(sizeof(SavedGlyph) == 44);

struct SavedRect {
    std::uint16_t width = 0, height = 0, x = 0, y = 0;
    std::uint32_t glyph_id = 0;
    float glyph_advance_x = 0;
    ImVec2 glyph_offset;
    std::int32_t font_index = -1;
};

// Four times 2, then 4, 4, 8 and 4 make 28, so this one has no padding either.
static_assert(sizeof(SavedRect) == 28);

// A decoded file not yet applied. The vectors own their contents, but pixels refers to the bytes
// given to decode, so those must outlive it.
struct SavedAtlas {
    std::int32_t width = 0, height = 0;
    ImVec2 uv_white_pixel;
    ImVec4 uv_lines[IM_DRAWLIST_TEX_LINES_WIDTH_MAX + 1];
    std::int32_t pack_id_mouse_cursors = -1, pack_id_lines = -1;
    std::vector<SavedRect> rects;
    std::vector<SavedFont> fonts;
    std::span<const std::uint8_t> pixels;
};

bool read_glyph(Reader& r, ImFontGlyph& glyph) {
    SavedGlyph g;
    if (!r.value(g)) return false;
    // Two flag bits allow 0 to 3. The codepoint is bounded because BuildLookupTable sizes and
    // indexes its tables by it.
    if (g.codepoint > IM_UNICODE_CODEPOINT_MAX || g.flags > 3) return false;
    glyph.Colored = g.flags & 1u;
    glyph.Visible = (g.flags >> 1) & 1u;
    glyph.Codepoint = g.codepoint;
    glyph.AdvanceX = g.advance_x;
    glyph.X0 = g.x0, glyph.Y0 = g.y0, glyph.X1 = g.x1, glyph.Y1 = g.y1;
    glyph.U0 = g.u0, glyph.V0 = g.v0, glyph.U1 = g.u1, glyph.V1 = g.v1;
    return true;
}

// Everything read and checked against `atlas` before any of it is used.
std::optional<SavedAtlas> decode(const ImFontAtlas& atlas, std::span<const std::uint8_t> bytes, const FontAtlasKey& key) {
    // Without this the subtraction below could wrap on a very short file.
    if (bytes.size() < MAGIC.size() + sizeof(std::uint32_t)) return std::nullopt;
    const auto body = bytes.first(bytes.size() - sizeof(std::uint32_t));
    std::uint32_t crc = 0;
    std::memcpy(&crc, bytes.data() + body.size(), sizeof crc);
    // The last four bytes hold the checksum of all before them. Testing it first turns away a cut
    // or damaged file before its counts are used.
    if (base::gzip_crc32(body) != crc) return std::nullopt;

    Reader r(body);
    const auto magic = r.bytes(MAGIC.size());
    if (!magic || !std::equal(magic->begin(), magic->end(), MAGIC.begin())) return std::nullopt;
    std::uint32_t format = 0;
    FontAtlasKey stored{};
    // A file can be intact and still be refused here: another key means that the fonts or settings
    // differ from those baked.
    if (!r.value(format) || format != FORMAT || !r.value(stored) || stored != key) return std::nullopt;

    SavedAtlas saved;
    if (!r.value(saved.width) || !r.value(saved.height) || !r.value(saved.uv_white_pixel) || !r.value(saved.uv_lines) ||
        !r.value(saved.pack_id_mouse_cursors) || !r.value(saved.pack_id_lines))
        return std::nullopt;
    // Zero would break the division for TexUvScale, and the upper limit bounds the pixel count.
    if (saved.width < 1 || saved.height < 1 || saved.width > MAX_TEXTURE_SIDE || saved.height > MAX_TEXTURE_SIDE)
        return std::nullopt;

    std::uint32_t rect_count = 0;
    // Checked before the resize, so that a wrong count cannot ask for a huge allocation.
    if (!r.value(rect_count) || rect_count > MAX_CUSTOM_RECTS) return std::nullopt;
    saved.rects.resize(rect_count);
    for (SavedRect& rect : saved.rects) {
        if (!r.value(rect) || rect.font_index < -1 || rect.font_index >= atlas.Fonts.Size) return std::nullopt;
    }
    // The IDs are positions in the rectangle list, with -1 for none: 3 rectangles allow -1 to 2.
    const auto valid_pack_id = [&](std::int32_t id) { return id >= -1 && id < static_cast<std::int32_t>(rect_count); };
    if (!valid_pack_id(saved.pack_id_mouse_cursors) || !valid_pack_id(saved.pack_id_lines)) return std::nullopt;

    std::uint32_t font_count = 0;
    // Saved fonts are matched to the atlas's by position, so the counts must agree.
    if (!r.value(font_count) || font_count != static_cast<std::uint32_t>(atlas.Fonts.Size)) return std::nullopt;
    saved.fonts.resize(font_count);
    for (std::uint32_t i = 0; i < font_count; ++i) {
        SavedFont& font = saved.fonts[i];
        std::uint32_t glyph_count = 0;
        if (!r.value(font.font_size) || !r.value(font.ascent) || !r.value(font.descent) || !r.value(font.config_index) ||
            !r.value(font.config_count) || !r.value(font.metrics_total_surface) || !r.value(font.fallback_char) ||
            !r.value(font.ellipsis_char) || !r.value(font.dot_char) || !r.value(glyph_count) || glyph_count == 0 ||
            glyph_count > MAX_GLYPHS)
            return std::nullopt;
        // The font's first source is the one it was added with, as in the atlas now, and all its
        // sources are the atlas's.
        if (font.config_index < 0 || font.config_index >= atlas.ConfigData.Size ||
            atlas.ConfigData[font.config_index].DstFont != atlas.Fonts[static_cast<int>(i)] || font.config_count < 1 ||
            font.config_count > atlas.ConfigData.Size - font.config_index)
            return std::nullopt;
        font.glyphs.resize(glyph_count);
        for (ImFontGlyph& glyph : font.glyphs)
            if (!read_glyph(r, glyph)) return std::nullopt;
    }
    // One byte per pixel, alpha only.
    const auto pixels = r.bytes(static_cast<std::size_t>(saved.width) * static_cast<std::size_t>(saved.height));
    // Bytes left over refuse the file just as missing ones do, since the fields then do not fit
    // the layout.
    if (!pixels || !r.at_end()) return std::nullopt;
    saved.pixels = *pixels;
    return saved;
}

}  // namespace

// Call this once the fonts are added. Pointers enter as contents or positions, so the same setup
// gives the same key in another run. A further setting that affects the bake has to be added here,
// or a stale file would still match.
FontAtlasKey font_atlas_key(const ImFontAtlas& atlas) {
    Digest d;
    d.bytes(MAGIC.data(), MAGIC.size());
    d.value(FORMAT);
    d.value(IMGUI_VERSION_NUM);
    // ImWchar is two or four bytes by ImGui's build setting, and the file stores three characters
    // of each font at that width.
    d.value(sizeof(ImWchar));
    d.value(atlas.Flags);
    d.value(atlas.TexDesiredWidth);
    d.value(atlas.TexGlyphPadding);
    d.value(atlas.FontBuilderFlags);
    d.value(atlas.Fonts.Size);
    for (const ImFontConfig& c : atlas.ConfigData) {
        digest_font_data(d, c);
        d.value(c.FontNo);
        d.value(c.SizePixels);
        d.value(c.OversampleH);
        d.value(c.OversampleV);
        d.value(c.PixelSnapH);
        d.value(c.GlyphExtraSpacing);
        d.value(c.GlyphOffset);
        std::size_t range_values = 0;
        // The ranges are pairs ended by a zero: {0x20, 0xFF, 0} counts 2 values, and a null list
        // counts none.
        for (const ImWchar* range = c.GlyphRanges; range != nullptr && *range != 0; ++range) ++range_values;
        d.bytes(c.GlyphRanges, range_values * sizeof(ImWchar));
        d.value(c.GlyphMinAdvanceX);
        d.value(c.GlyphMaxAdvanceX);
        d.value(c.MergeMode);
        d.value(c.FontBuilderFlags);
        d.value(c.RasterizerMultiply);
        d.value(c.EllipsisChar);
        // For a merged source this is the position of the font it is merged into.
        d.value(index_of(atlas.Fonts, c.DstFont));
    }
    return d.finish();
}

// The atlas must already be baked, since its pixels are read without a check here;
// store_baked_atlas makes that check. The order of writes is the order in which decode reads.
std::vector<std::uint8_t> encode_baked_atlas(const ImFontAtlas& atlas, const FontAtlasKey& key) {
    Writer w;
    w.bytes(MAGIC.data(), MAGIC.size());
    w.value(FORMAT);
    w.value(key);
    w.value(static_cast<std::int32_t>(atlas.TexWidth));
    w.value(static_cast<std::int32_t>(atlas.TexHeight));
    w.value(atlas.TexUvWhitePixel);
    w.value(atlas.TexUvLines);
    w.value(static_cast<std::int32_t>(atlas.PackIdMouseCursors));
    w.value(static_cast<std::int32_t>(atlas.PackIdLines));
    w.value(static_cast<std::uint32_t>(atlas.CustomRects.Size));
    for (const ImFontAtlasCustomRect& rect : atlas.CustomRects) {
        w.value(SavedRect{rect.Width, rect.Height, rect.X, rect.Y, rect.GlyphID, rect.GlyphAdvanceX, rect.GlyphOffset,
                          index_of(atlas.Fonts, rect.Font)});
    }
    w.value(static_cast<std::uint32_t>(atlas.Fonts.Size));
    for (const ImFont* font : atlas.Fonts) {
        w.value(font->FontSize);
        w.value(font->Ascent);
        w.value(font->Descent);
        // The distance from the start of ConfigData is an index: the fourth entry gives 3.
        // Restoring turns it back into an address in the new array.
        w.value(static_cast<std::int32_t>(font->ConfigData - atlas.ConfigData.Data));
        w.value(static_cast<std::int32_t>(font->ConfigDataCount));
        w.value(static_cast<std::int32_t>(font->MetricsTotalSurface));
        w.value(font->FallbackChar);
        w.value(font->EllipsisChar);
        w.value(font->DotChar);
        w.value(static_cast<std::uint32_t>(font->Glyphs.Size));
        for (const ImFontGlyph& g : font->Glyphs) {
            // A visible glyph without colour gives 0 | (1 << 1) = 2, which read_glyph splits
            // again.
            w.value(SavedGlyph{g.Codepoint, static_cast<std::uint32_t>(g.Colored | (g.Visible << 1u)), g.AdvanceX, g.X0, g.Y0, g.X1, g.Y1, g.U0, g.V0, g.U1, g.V1});
        }
    }
    w.bytes(atlas.TexPixelsAlpha8, static_cast<std::size_t>(atlas.TexWidth) * static_cast<std::size_t>(atlas.TexHeight));
    // The checksum is computed before it is appended, so it covers everything but itself.
    w.value(base::gzip_crc32(w.out));
    // The move is spelled out because a member, unlike a local variable, would be copied on
    // return.
    return std::move(w.out);
}

bool restore_baked_atlas(ImFontAtlas& atlas, std::span<const std::uint8_t> bytes, const FontAtlasKey& key) {
    if (!RESTORE_MATCHES_THIS_IMGUI) return false;
    auto saved = decode(atlas, bytes, key);
    if (!saved) return false;
    atlas.ClearTexData();
    atlas.TexWidth = saved->width;
    atlas.TexHeight = saved->height;
    // Derived from the size instead of saved: 512 by 256 gives 1/512 and 1/256.
    atlas.TexUvScale = ImVec2(1.0f / static_cast<float>(saved->width), 1.0f / static_cast<float>(saved->height));
    atlas.TexUvWhitePixel = saved->uv_white_pixel;
    std::copy(std::begin(saved->uv_lines), std::end(saved->uv_lines), std::begin(atlas.TexUvLines));
    // Rectangles already in the atlas give way to the baked ones. Their order must be kept,
    // because the pack IDs below are positions in this list.
    atlas.CustomRects.clear();
    for (const SavedRect& s : saved->rects) {
        ImFontAtlasCustomRect rect;
        rect.Width = s.width, rect.Height = s.height, rect.X = s.x, rect.Y = s.y;
        rect.GlyphID = s.glyph_id;
        rect.GlyphAdvanceX = s.glyph_advance_x;
        rect.GlyphOffset = s.glyph_offset;
        rect.Font = s.font_index < 0 ? nullptr : atlas.Fonts[s.font_index];
        atlas.CustomRects.push_back(rect);
    }
    atlas.PackIdMouseCursors = saved->pack_id_mouse_cursors;
    atlas.PackIdLines = saved->pack_id_lines;
    // Has to come from IM_ALLOC, because the atlas owns it and frees it with ImGui's allocator.
    // The copy is needed as the saved pixels only refer to the file's bytes.
    atlas.TexPixelsAlpha8 = static_cast<unsigned char*>(IM_ALLOC(saved->pixels.size()));
    std::memcpy(atlas.TexPixelsAlpha8, saved->pixels.data(), saved->pixels.size());
    for (int i = 0; i < atlas.Fonts.Size; ++i) {
        ImFont& font = *atlas.Fonts[i];
        SavedFont& s = saved->fonts[static_cast<std::size_t>(i)];
        // This also resets the size, the metrics and the atlas pointer, so it must come before the
        // assignments.
        font.ClearOutputData();
        font.FontSize = s.font_size;
        font.ConfigData = &atlas.ConfigData[s.config_index];
        font.ConfigDataCount = static_cast<short>(s.config_count);
        font.ContainerAtlas = &atlas;
        font.Ascent = s.ascent;
        font.Descent = s.descent;
        font.MetricsTotalSurface = s.metrics_total_surface;
        font.FallbackChar = s.fallback_char;
        font.EllipsisChar = s.ellipsis_char;
        font.DotChar = s.dot_char;
        font.Glyphs.resize(static_cast<int>(s.glyphs.size()));
        std::copy(s.glyphs.begin(), s.glyphs.end(), font.Glyphs.begin());
        // Index tables and the fallback glyph are not in the file. They are rebuilt here, which
        // needs the glyphs and the fallback character in place.
        font.BuildLookupTable();
    }
    // Set last, since it tells ImGui that the atlas is built and may be used.
    atlas.TexReady = true;
    return true;
}

bool restore_baked_atlas_from(ImFontAtlas& atlas, const std::filesystem::path& file, const FontAtlasKey& key) {
    const auto bytes = app::read_font_atlas_file(file, MAX_FILE_BYTES);
    // No bytes and refused bytes both give false, and the atlas is then still to be baked.
    return bytes && restore_baked_atlas(atlas, *bytes, key);
}

void store_baked_atlas(const ImFontAtlas& atlas, const std::filesystem::path& file, const FontAtlasKey& key) {
    // An ImGui version that would refuse to restore writes no file either, and without alpha
    // pixels there is nothing to encode.
    if (!RESTORE_MATCHES_THIS_IMGUI || atlas.TexPixelsAlpha8 == nullptr) return;
    app::write_font_atlas_file(file, encode_baked_atlas(atlas, key));
}

}  // namespace qv::ui::shell
