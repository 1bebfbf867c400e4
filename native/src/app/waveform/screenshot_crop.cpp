/*
 * Turns a panel rectangle in points into whole pixels, then copies that block out of a full-window
 * RGBA image. The bounds come first, because the copy does no range checks of its own.
 */
#include "app/waveform/screenshot_crop.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::app {
namespace {

// Negative and NaN become 0, values past the integer range its largest value.
std::uint64_t to_pixel(float value) {
    // Written as a negated comparison so that NaN, which compares false, also ends here.
    if (!(value > 0.0f)) return 0;
    // The literal is 2^64; casting a float that large to the integer type would be undefined.
    if (value >= 18446744073709551616.0f) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

}  // namespace

std::optional<PixelBounds> screenshot_crop_bounds(const Rect& panel, float s, std::uint64_t width, std::uint64_t height) {
    if (!std::isfinite(s) || s <= 0.0f) return std::nullopt;
    PixelBounds b;
    // Rounding outwards keeps partly covered pixels: at scale 1.5, points 10.5 to 20.5 become
    // columns 15 to 30, with x1 = 31.
    b.x0 = to_pixel(std::floor(panel.min_x * s));
    b.y0 = to_pixel(std::floor(panel.min_y * s));
    b.x1 = std::min(to_pixel(std::ceil(panel.max_x * s)), width);
    b.y1 = std::min(to_pixel(std::ceil(panel.max_y * s)), height);
    if (!(b.x0 < b.x1 && b.y0 < b.y1)) return std::nullopt;
    return b;
}

std::vector<std::uint8_t> crop_rgba(const FramePixels& image, const PixelBounds& b) {
    const std::size_t row_bytes = static_cast<std::size_t>(b.width()) * 4;
    std::vector<std::uint8_t> out;
    out.reserve(row_bytes * static_cast<std::size_t>(b.height()));
    for (std::uint64_t y = b.y0; y < b.y1; ++y) {
        // The stride is the whole image's width, not the block's.
        const auto* row = image.rgba.data() + (static_cast<std::size_t>(y) * image.width + b.x0) * 4;
        out.insert(out.end(), row, row + row_bytes);
    }
    return out;
}

}  // namespace qv::app
