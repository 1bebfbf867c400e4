#pragma once
// The font atlas as the renderer's texture at one byte a pixel: the atlas's coverage in the red
// channel, which the context hands to the shaders as white with that coverage as alpha: what
// ImGui's backend uploads at four bytes a pixel, at a quarter of its memory. A context older
// than OpenGL 3.3 cannot hand it so and gets the four bytes.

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

// The ImGui backend uploads a font texture of its own when it makes its device objects: this
// atlas of one white pixel, put in the context's place meanwhile, keeps it to four bytes.
class OnePixelAtlas {
public:
    OnePixelAtlas();
    ImFontAtlas& atlas() { return atlas_; }

private:
    ImFontAtlas atlas_;
};

}  // namespace qv::ui::shell
