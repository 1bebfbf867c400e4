/*
 * Builds the quoted text byte by byte, with short escapes for the common cases and a hexadecimal
 * one for other control bytes.
 */
#include "base/debug_text.h"

#include <cstdio>

namespace qv::base {

std::string debug_text(std::string_view text) {
    std::string out = "\"";
    // Unsigned, so that bytes from 0x80 up, as in UTF-8, are not negative and taken for control
    // characters.
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "\\u{%x}", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

}  // namespace qv::base
