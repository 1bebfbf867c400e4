/*
 * Checks, repairs and writes UTF-8. sequence_length is the shared judge: is_valid_utf8 stops at
 * its first 0, while to_utf8_lossy puts U+FFFD there and goes on. append_utf8 works the other way,
 * from a code point to bytes.
 */
#include "base/utf8.h"

#include <cstdint>

namespace qv::base {

namespace {

// Length of the well-formed sequence at p, or 0 when it is not one.
int sequence_length(const unsigned char* p, const unsigned char* end) {
    const unsigned char lead = *p;
    if (lead < 0x80) return 1;
    {
        int length;
        std::uint32_t min;
        std::uint32_t code;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, min = 0x80, code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, min = 0x800, code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, min = 0x10000, code = lead & 0x07;
        } else {
            return 0;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes could be
        // read.
        if (end - p < length) return 0;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80) return 0;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // The lead tests above are loose, so C0 A0 gets this far; its code 0x20 is below 0x80 and
        // is refused as overlong.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
        return length;
    }
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const int length = sequence_length(p, end);
        if (length == 0) return false;
        p += length;
    }
    return true;
}

std::string to_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* p = begin;
    const auto* end = p + bytes.size();
    while (p < end) {
        const int length = sequence_length(p, end);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Moves on by one byte, not by the length the lead promised: E2 82 41 becomes two
            // U+FFFD followed by "A", so the valid letter is not lost.
            ++p;
            continue;
        }
        out.append(bytes.data() + (p - begin), static_cast<std::size_t>(length));
        p += length;
    }
    return out;
}

void append_utf8(std::string& out, char32_t code_point) {
    const char32_t c = (code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF ? 0xFFFD : code_point;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+00E9 gives C3 (C0 with 0xE9 >> 6 = 3) and then A9 (80 with the low six bits, 0x29).
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace qv::base
