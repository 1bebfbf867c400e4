// The eight-bytes-at-a-time search stops where a byte-by-byte one does: at the first stop byte
// wherever it falls in a word, with any bytes around it (high bytes, bytes just past a stop's
// value, other stops after it), or at the end when there is none.

#include "base/json/string_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::base::json {
namespace {

const char* byte_by_byte(const char* p, const char* end, bool controls) {
    for (; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\' || (controls && c < 0x20)) return p;
    }
    return end;
}

TEST(StringScan, StopsWhereAByteByByteSearchStops) {
    const unsigned char fillers[] = {'a', 0x20, 0x21, 0x23, 0x5b, 0x5d, 0x7f, 0x80, 0xa2, 0xdc, 0xff};
    const unsigned char stops[] = {'"', '\\', 0x00, 0x01, 0x1f};
    for (const unsigned char filler : fillers)
        for (std::size_t length = 0; length <= 24; ++length) {
            const std::string plain(length, static_cast<char>(filler));
            for (const bool controls : {true, false})
                EXPECT_EQ(find_string_stop(plain.data(), plain.data() + length, controls), plain.data() + length);
            for (const unsigned char stop : stops)
                for (std::size_t at = 0; at < length; ++at) {
                    std::string text = plain;
                    text[at] = static_cast<char>(stop);
                    if (at + 3 < length) text[at + 3] = '"';  // a later stop never wins
                    for (const bool controls : {true, false}) {
                        const char* begin = text.data();
                        const char* end = text.data() + length;
                        EXPECT_EQ(find_string_stop(begin, end, controls) - begin, byte_by_byte(begin, end, controls) - begin)
                            << "filler " << int(filler) << ", stop " << int(stop) << " at " << at << " of " << length;
                    }
                }
        }
}

}  // namespace
}  // namespace qv::base::json
