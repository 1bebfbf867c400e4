/*
 * Turns bytes into Base64 text and back, three bytes to four characters, by packing each group
 * into the low 24 bits of one integer. The encoder cuts that integer into sextets and looks them
 * up in kAlphabet; the decoder rebuilds it through sextet, which must stay the exact inverse of
 * that table. Empty input gives empty output both ways.
 */
#include "base/base64.h"

#include <cstdint>

namespace qv::base {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts to unsigned keep a byte of 0x80 or more from spreading its sign over the
        // group. "Man" is 0x4D616E, sextets 19, 22, 5, 46, so "TWFu".
        const std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16 | static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                                    static_cast<std::uint8_t>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) out.push_back(kAlphabet[(group >> shift) & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The absent bytes count as zero: "M" is 0x4D0000, giving "TQ==", and "Ma" gives "TWE=".
        std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (rest == 2) group |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        out.push_back(kAlphabet[(group >> 18) & 63]);
        out.push_back(kAlphabet[(group >> 12) & 63]);
        out.push_back(rest == 2 ? kAlphabet[(group >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

Result<std::string, std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return err(std::string("Base64 text length is not a multiple of 4"));
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int padding = 0;
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Elsewhere '=' falls through to sextet, which refuses it. The shift keeps the group
            // at 24 bits, so the byte positions below hold with padding too.
            if (c == '=' && last && k >= 2) {
                ++padding;
                group <<= 6;
                continue;
            }
            const int value = sextet(c);
            // Once padding has begun only more padding may follow: "TQ=A" fails at offset 3.
            if (value < 0 || padding > 0) return err("Invalid Base64 character at offset " + std::to_string(i + k));
            group = group << 6 | static_cast<std::uint32_t>(value);
        }
        // "TWE=" makes 0x4D6100 and yields two bytes; "TWF=" makes 0x4D6140, whose leftover 0x40
        // is refused below.
        out.push_back(static_cast<char>(group >> 16));
        if (padding < 2) out.push_back(static_cast<char>(group >> 8 & 0xFF));
        if (padding < 1) out.push_back(static_cast<char>(group & 0xFF));
        // Bits under the padding must be zero, so each text has one meaning.
        if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0))
            return err(std::string("Invalid Base64 padding"));
    }
    return out;
}

}  // namespace qv::base
