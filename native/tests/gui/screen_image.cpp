/*
 * Decodes an X window dump into RGB rows, compares two such images and saves one as a PNG.
 * read_xwd checks the header before touching pixels, then joins each pixel's bytes into one
 * integer in the dump's byte order and splits it with the header's three colour masks. The
 * resulting ScreenImage holds the tightly packed rows that the comparison and the PNG export read.
 */
#include "gui/screen_image.h"

#include "formats/png/png_image.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace qv::test::gui {
namespace {

// The XWD file header: 25 big-endian 32-bit fields, then the window name, the colour table
// (12 bytes an entry) and the pixels.
enum XwdField : int {
    // Positions count fields, not bytes: field n starts at byte 4n, so kBytesPerLine is read from
    // byte 48.
    kHeaderSize = 0,
    kPixmapFormat = 2,
    kPixmapWidth = 4,
    kPixmapHeight = 5,
    kByteOrder = 7,
    kBitsPerPixel = 11,
    kBytesPerLine = 12,
    kRedMask = 14,
    kGreenMask = 15,
    kBlueMask = 16,
    kColourEntries = 19,
    kFieldCount = 25,
};
constexpr std::uint32_t kZPixmap = 2;
constexpr std::size_t kColourEntryBytes = 12;

// The caller must ensure four bytes exist from `at`. The cast keeps a byte above 127 from
// sign-extending over the bits already gathered.
std::uint32_t big_endian_32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// The mask's bits scaled to 0..255.
int channel(std::uint32_t pixel, std::uint32_t mask) {
    // An empty mask would make the shift 32 bits wide, which is undefined, and the divisor zero.
    if (mask == 0) return 0;
    const std::uint32_t value = (pixel & mask) >> std::countr_zero(mask);
    // `top` is the channel's largest value: mask 0xF800 gives 31, so a value of 16 becomes 16 *
    // 255 / 31 = 131.
    const std::uint32_t top = mask >> std::countr_zero(mask);
    return static_cast<int>(value * 255 / top);
}

}  // namespace

std::optional<ScreenImage> read_xwd(std::string_view bytes) {
    if (bytes.size() < kFieldCount * 4) return std::nullopt;
    std::uint32_t field[kFieldCount];
    for (int i = 0; i < kFieldCount; ++i) field[i] = big_endian_32(bytes, static_cast<std::size_t>(i) * 4);
    const std::uint32_t bits = field[kBitsPerPixel];
    if (field[kPixmapFormat] != kZPixmap || (bits != 24 && bits != 32)) return std::nullopt;
    const std::size_t width = field[kPixmapWidth], height = field[kPixmapHeight], line = field[kBytesPerLine];
    const std::size_t pixel_bytes = bits / 8;
    // The header size field already includes the window name, so only the colour table is added.
    const std::size_t start = std::size_t{field[kHeaderSize]} + std::size_t{field[kColourEntries]} * kColourEntryBytes;
    // A line may be longer than its pixels because of padding, but never shorter; a dump cut short
    // is refused here.
    if (width == 0 || height == 0 || line < width * pixel_bytes || start + line * height > bytes.size()) return std::nullopt;

    ScreenImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.rgb.resize(width * height * 3);
    const bool lsb_first = field[kByteOrder] == 0;
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t at = start + y * line + x * pixel_bytes;
            std::uint32_t pixel = 0;
            for (std::size_t b = 0; b < pixel_bytes; ++b) {
                const std::uint32_t byte = static_cast<std::uint8_t>(bytes[at + b]);
                // Bytes 10 20 30 (hex) give 0x302010 least significant first, otherwise 0x102030.
                pixel |= lsb_first ? byte << (8 * b) : byte << (8 * (pixel_bytes - 1 - b));
            }
            auto* out = &image.rgb[(y * width + x) * 3];
            out[0] = static_cast<std::uint8_t>(channel(pixel, field[kRedMask]));
            out[1] = static_cast<std::uint8_t>(channel(pixel, field[kGreenMask]));
            out[2] = static_cast<std::uint8_t>(channel(pixel, field[kBlueMask]));
        }
    }
    return image;
}

std::size_t ScreenImage::differing_pixels(const ScreenImage& other, int x0, int y0, int x1, int y1) const {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    // The right and bottom edges are exclusive and held to the smaller image; a rectangle left
    // empty counts 0.
    x1 = std::min({x1, width, other.width}), y1 = std::min({y1, height, other.height});
    std::size_t count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) count += at(x, y) != other.at(x, y);
    return count;
}

std::string ScreenImage::save_png(const std::filesystem::path& path) const {
    std::vector<std::uint8_t> rgba(rgb.size() / 3 * 4);
    // Three bytes become four, with alpha 255 so the picture is opaque.
    for (std::size_t i = 0, o = 0; i < rgb.size(); i += 3, o += 4) {
        rgba[o] = rgb[i], rgba[o + 1] = rgb[i + 1], rgba[o + 2] = rgb[i + 2], rgba[o + 3] = 255;
    }
    auto saved = formats::png::write_png_rgba(path, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), rgba);
    return saved.ok() ? std::string() : saved.error();
}

int colour_distance(const Rgb& a, const Rgb& b) {
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

}  // namespace qv::test::gui
