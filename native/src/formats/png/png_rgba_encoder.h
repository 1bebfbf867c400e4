#pragma once
// An RGBA image (rows top to bottom, 8 bits per channel) encoded as a PNG stream of exactly
// three chunks: IHDR, IDAT and IEND, no interlacing and no colour-space chunks, so the bytes
// hold only what the pixels say.

#include "base/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv::formats::png {

// The 8-byte PNG signature followed by the IHDR chunk.
std::vector<std::uint8_t> png_rgba_header(std::uint32_t width, std::uint32_t height);

// The IDAT chunk of the pixels (filter type 0 on every row) and the IEND chunk. Error: the
// compressor's text, or a size mismatch between the buffer and the image.
Result<std::vector<std::uint8_t>, std::string> png_rgba_body(std::uint32_t width, std::uint32_t height,
                                                             std::span<const std::uint8_t> rgba);

}  // namespace qv::formats::png
