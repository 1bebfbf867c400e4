/*
 * Decodes one character from the front of a byte view. The lead byte fixes the length and the
 * first payload bits, and each continuation byte that fits adds six more. Length 0 is returned for
 * a start that ran out of bytes while still valid, which makes the stream template in the header
 * carry those bytes into the next block.
 */
#include "terminal/utf8_stream.h"

namespace qv::terminal {
namespace {

// The allowed range of the second byte after a lead byte (Unicode table 3-7).
bool second_byte_ok(unsigned char lead, unsigned char b) {
    // After E0 a smaller second byte would be an overlong form, and after ED a larger one would be
    // a surrogate.
    if (lead == 0xE0) return b >= 0xA0 && b <= 0xBF;
    if (lead == 0xED) return b >= 0x80 && b <= 0x9F;
    if (lead == 0xF0) return b >= 0x90 && b <= 0xBF;
    if (lead == 0xF4) return b >= 0x80 && b <= 0x8F;
    return b >= 0x80 && b <= 0xBF;
}

}  // namespace

Utf8Step decode_utf8_step(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {lead, 1};
    int length = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07;
    } else {
        // Stray continuation bytes and the leads C0, C1 and F5 to FF can start no character, so
        // one byte is consumed.
        return {kReplacementChar, 1};
    }
    for (int i = 1; i < length; ++i) {
        if (static_cast<std::size_t>(i) >= bytes.size()) return {kReplacementChar, 0};  // unfinished
        const auto b = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
        const bool fits = i == 1 ? second_byte_ok(lead, b) : (b & 0xC0) == 0x80;
        // E2 82 41 stops at i = 2 and consumes two bytes, so 41 is decoded next as a character of
        // its own.
        if (!fits) return {kReplacementChar, static_cast<std::size_t>(i)};  // the maximal subpart
        code = (code << 6) | (b & 0x3F);
    }
    return {code, static_cast<std::size_t>(length)};
}

}  // namespace qv::terminal
