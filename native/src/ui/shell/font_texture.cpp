/*
 * Moves the atlas's pixels into a single OpenGL texture owned through id_, and leaves the texture
 * binding and unpack alignment as it found them.
 */
#include "ui/shell/font_texture.h"

#include <GL/gl.h>

#include <cstdint>

namespace qv::ui::shell {

void FontTexture::upload(ImFontAtlas& atlas) {
    release();
    GLint last_texture = 0, last_alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &last_texture);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &last_alignment);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Alpha rows are packed at one byte a pixel; under the default alignment of 4, a 510-wide row
    // would be read as 512 bytes and the glyphs would slant.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, last_alignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last_texture));
    id_ = id;
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(id)));
    atlas.ClearTexData();  // the texture holds the pixels now
}

void FontTexture::release() {
    // Zero means no texture, so repeated calls do nothing.
    if (id_ == 0) return;
    const GLuint id = id_;
    glDeleteTextures(1, &id);
    id_ = 0;
}

}  // namespace qv::ui::shell
