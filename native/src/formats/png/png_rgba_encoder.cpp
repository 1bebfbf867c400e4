/*
 * Builds a PNG stream in two parts, which the caller joins with the header first and the body
 * after it. Both parts must be given the same width and height, since the body's rows are laid out
 * by them and the header announces them. put_chunk frames each chunk, and put_u32 writes its
 * numbers.
 */
#include "formats/png/png_rgba_encoder.h"

#include <zlib.h>

#include <array>
#include <limits>

namespace qv::formats::png {
namespace {

constexpr std::array<std::uint8_t, 8> SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Writes the highest byte first, as PNG requires: 258 becomes 0, 0, 1, 2.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The type is four letters plus the terminating zero, which is not copied. The length counts the
// data alone, while the CRC covers type and data.
void put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], std::span<const std::uint8_t> data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    // An index is kept rather than a pointer, because the inserts below may move the buffer.
    const std::size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + type_at, static_cast<uInt>(4 + data.size()));
    put_u32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

// The result is 33 bytes: 8 of signature, then 4 of length, 4 of type, 13 of data and 4 of CRC.
// Sizes are not checked here; png_rgba_body refuses an empty image.
std::vector<std::uint8_t> png_rgba_header(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> out(SIGNATURE.begin(), SIGNATURE.end());
    std::vector<std::uint8_t> ihdr;
    put_u32(ihdr, width);
    put_u32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // depth 8, RGBA, deflate, adaptive filters, no interlace
    put_chunk(out, "IHDR", ihdr);
    return out;
}

Result<std::vector<std::uint8_t>, std::string> png_rgba_body(std::uint32_t width, std::uint32_t height,
                                                             std::span<const std::uint8_t> rgba) {
    const std::uint64_t row_bytes = std::uint64_t{width} * 4;
    if (width == 0 || height == 0) return err(std::string("The image is empty."));
    if (rgba.size() != row_bytes * height) return err(std::string("The pixel buffer does not match the image size."));
    // One filter byte (0: none) before every row.
    std::vector<std::uint8_t> filtered;
    // A 2 by 3 image has rows of 8 bytes and needs (8 + 1) * 3 = 27.
    filtered.reserve(static_cast<std::size_t>((row_bytes + 1) * height));
    for (std::uint64_t y = 0; y < height; ++y) {
        filtered.push_back(0);
        const auto row = rgba.subspan(static_cast<std::size_t>(y * row_bytes), static_cast<std::size_t>(row_bytes));
        filtered.insert(filtered.end(), row.begin(), row.end());
    }
    // uLong has 32 bits on some platforms, where the casts below would otherwise cut the size
    // short.
    if (filtered.size() > std::numeric_limits<uLong>::max()) return err(std::string("The image is too large to compress."));

    // compressBound gives the worst case, so the output cannot run out of room. compress2 then
    // replaces packed_size with the real length.
    uLongf packed_size = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<std::uint8_t> packed(packed_size);
    const int status = compress2(packed.data(), &packed_size, filtered.data(), static_cast<uLong>(filtered.size()), 6);
    if (status != Z_OK) return err(std::string("The compressor failed: ") + zError(status));
    packed.resize(packed_size);
    // PNG limits a chunk's length to 2^31 - 1, which also keeps the casts in put_chunk from losing
    // bits.
    if (packed.size() > std::numeric_limits<std::uint32_t>::max() >> 1)
        return err(std::string("The compressed image exceeds the PNG chunk size."));

    std::vector<std::uint8_t> out;
    put_chunk(out, "IDAT", packed);
    put_chunk(out, "IEND", {});
    return out;
}

}  // namespace qv::formats::png
