/*
 * Copies the rendered frame out of OpenGL's back buffer and flips it into tightly packed RGBA
 * rows; a size of zero or less gives an empty image without any OpenGL call.
 */
#include "ui/shell/back_buffer.h"

#include <GL/gl.h>

#include <cstring>

namespace qv::ui::shell {

app::FramePixels read_back_buffer(int width, int height) {
    app::FramePixels image;
    if (width <= 0 || height <= 0) return image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    const std::size_t row = std::size_t{image.width} * 4;
    std::vector<std::uint8_t> bottom_up(row * image.height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    // OpenGL's first row is the bottom one.
    image.rgba.resize(bottom_up.size());
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // At a height of 3, output row 0 comes from row 2 and output row 2 from row 0.
        std::memcpy(&image.rgba[y * row], &bottom_up[(image.height - 1 - y) * row], row);
    }
    return image;
}

}  // namespace qv::ui::shell
