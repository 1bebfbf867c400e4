#pragma once
// Screenshots of the window: the rendered back buffer read into RGBA, rows top to bottom.

#include "base/result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qv::ui::shell {

struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4, first row at the top
};

// Reads the current framebuffer after rendering and before the buffers are swapped.
RgbaImage read_framebuffer(int width, int height);
Status<std::string> save_framebuffer_png(const std::filesystem::path& path, int width, int height);

}  // namespace qv::ui::shell