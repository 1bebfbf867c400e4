#include "app/view/icon_text.h"

namespace qv::app::view {

IconText icon_text(char32_t code, float size) {
    std::string glyph;
    if (code < 0x80) {
        glyph += static_cast<char>(code);
    } else if (code < 0x800) {
        glyph += static_cast<char>(0xC0 | (code >> 6));
        glyph += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        glyph += static_cast<char>(0xE0 | (code >> 12));
        glyph += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        glyph += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        glyph += static_cast<char>(0xF0 | (code >> 18));
        glyph += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        glyph += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        glyph += static_cast<char>(0x80 | (code & 0x3F));
    }
    return IconText{std::move(glyph), size};
}

}  // namespace qv::app::view