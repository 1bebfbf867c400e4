#pragma once
// Writes an RGBA image (rows top to bottom) as a PNG file; used by window screenshots.

#include "base/result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace qv::formats::png {

// Error value: a one-sentence description. A failed write leaves no file behind.
Status<std::string> write_png_rgba(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                                   std::span<const std::uint8_t> rgba);

}  // namespace qv::formats::png