#pragma once
// Cutting the waveform panel out of a screenshot of the whole window: the panel's rectangle in
// GUI points becomes a block of physical pixels, cut at the window's edges.

#include "app/frame/frame_hook.h"
#include "app/window/layout_rects.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace qv::app {

struct PixelBounds {
    std::uint64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // columns x0..x1-1, rows y0..y1-1
    std::uint64_t width() const { return x1 - x0; }
    std::uint64_t height() const { return y1 - y0; }
    friend bool operator==(const PixelBounds&, const PixelBounds&) = default;
};

// Outer pixel bounds of the panel at `pixels_per_point`, cut to an image of width x height;
// none when the scale is not a positive finite number or nothing of the panel is inside.
std::optional<PixelBounds> screenshot_crop_bounds(const Rect& panel_points, float pixels_per_point, std::uint64_t width,
                                                  std::uint64_t height);

// The block's RGBA rows, top to bottom; `bounds` must lie inside the image.
std::vector<std::uint8_t> crop_rgba(const FramePixels& image, const PixelBounds& bounds);

}  // namespace qv::app
