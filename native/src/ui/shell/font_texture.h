#pragma once
// The font atlas as the renderer's texture at one byte a pixel: an alpha texture, which the
// fixed-function renderer modulates into the vertex colour as white with the glyph's coverage:
// what ImGui's backend uploads at four bytes a pixel, at a quarter of its memory.

#include <imgui.h>

namespace qv::ui::shell {

class FontTexture {
public:
    FontTexture() = default;
    FontTexture(const FontTexture&) = delete;
    FontTexture& operator=(const FontTexture&) = delete;
    ~FontTexture() { release(); }

    // Uploads the baked `atlas` in place of the texture before, gives the atlas its id and
    // frees the atlas's pixels in memory. Needs the context current.
    void upload(ImFontAtlas& atlas);
    void release();

private:
    unsigned int id_ = 0;
};

}  // namespace qv::ui::shell
