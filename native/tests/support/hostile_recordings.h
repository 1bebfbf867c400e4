#pragma once
// Native recordings that stand for far more text than they hold: built from independently
// compressed pieces, one of them repeated, so a file of a few kilobytes inflates to gigabytes.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/qm/recording_document.h"

namespace qv::test {

inline const std::string kRecordingHead = R"({"schema":"quellmar.waveform_recording.v1",)";

// One independently compressed piece of a raw deflate stream: it refers to nothing before it
// and, unless last, ends on a byte boundary, so pieces can be chained and repeated.
inline std::string deflate_piece(std::string_view text, bool last) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, text.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// A native recording whose JSON is `head`, then `unit` `times` over, then `tail`: a file of a
// few kilobytes can stand for gigabytes of text.
inline std::string native_recording(const std::string& head, const std::string& unit, std::size_t times,
                             const std::string& tail) {
    std::string file(reinterpret_cast<const char*>(formats::qm::kRecordingMagic), 8);
    file += std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    file += deflate_piece(head, false);
    const std::string repeated = deflate_piece(unit, false);
    for (std::size_t i = 0; i < times; ++i) file += repeated;
    file += deflate_piece(tail, true);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(head.data()), static_cast<uInt>(head.size()));
    const uLong unit_crc = crc32(0, reinterpret_cast<const Bytef*>(unit.data()), static_cast<uInt>(unit.size()));
    for (std::size_t i = 0; i < times; ++i) crc = crc32_combine(crc, unit_crc, static_cast<z_off_t>(unit.size()));
    crc = crc32_combine(crc, crc32(0, reinterpret_cast<const Bytef*>(tail.data()), static_cast<uInt>(tail.size())),
                        static_cast<z_off_t>(tail.size()));
    const std::uint64_t length = head.size() + unit.size() * times + tail.size();
    for (int i = 0; i < 4; ++i) file += static_cast<char>((crc >> (8 * i)) & 0xff);
    for (int i = 0; i < 4; ++i) file += static_cast<char>((length >> (8 * i)) & 0xff);
    return file;
}

// The JSON of a recording's signals member: `count` input signals keyed and labelled
// `prefix` and their position.
inline std::string recording_signals(std::size_t count, const std::string& prefix) {
    std::string list = "\"signals\":[";
    for (std::size_t i = 0; i < count; ++i)
        list += (i ? "," : "") + std::string(R"({"key":")") + prefix + std::to_string(i) + R"(","label":")" + prefix +
                std::to_string(i) + R"(","direction":"input"})";
    return list + "]";
}

}  // namespace qv::test
