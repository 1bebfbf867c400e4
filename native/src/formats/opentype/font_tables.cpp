/*
 * Reads big-endian font data to list the faces of a file and find a face's family name. A face
 * offset from the first step leads to that face's table directory, then to its "name" table, then
 * to a string decoded from UTF-16 to UTF-8. Nothing is cached, and missing or cut-off data gives
 * an empty result.
 */
#include "formats/opentype/font_tables.h"

#include "base/utf8.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace qv::formats::opentype {
namespace {

std::optional<std::uint16_t> be16(std::span<const std::uint8_t> d, std::size_t at) {
    // The position is tested first because the subtraction would wrap for one past the end.
    if (at > d.size() || d.size() - at < 2) return std::nullopt;
    return static_cast<std::uint16_t>((d[at] << 8) | d[at + 1]);
}

std::optional<std::uint32_t> be32(std::span<const std::uint8_t> d, std::size_t at) {
    if (at > d.size() || d.size() - at < 4) return std::nullopt;
    return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) | (std::uint32_t{d[at + 2]} << 8) |
           std::uint32_t{d[at + 3]};
}

struct TableRecord {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// Directory entries of 16 bytes start 12 bytes after the face offset: tag at 0, table offset at 8,
// length at 12. The table offset counts from the start of the file, not from the face.
std::optional<TableRecord> find_table(std::span<const std::uint8_t> d, std::uint32_t face, const char tag[4]) {
    const auto count = be16(d, std::size_t{face} + 4);
    if (!count) return std::nullopt;
    const std::size_t tables = std::min<std::size_t>(*count, 256);
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = std::size_t{face} + 12 + 16 * i;
        // With 16 bytes known to be present, both be32 results below can be dereferenced
        // unchecked.
        if (record > d.size() || d.size() - record < 16) return std::nullopt;
        if (std::memcmp(d.data() + record, tag, 4) == 0) {
            return TableRecord{*be32(d, record + 8), *be32(d, record + 12)};
        }
    }
    return std::nullopt;
}

// UTF-16 big-endian; an odd final byte is ignored, unpaired surrogates become U+FFFD.
std::string decode_utf16be(std::span<const std::uint8_t> bytes) {
    std::string out;
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint32_t unit = (std::uint32_t{bytes[2 * i]} << 8) | bytes[2 * i + 1];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const std::uint32_t low = (std::uint32_t{bytes[2 * i + 2]} << 8) | bytes[2 * i + 3];
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                base::append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // A high surrogate without its partner is replaced alone; the next unit is still decoded
        // in its own right.
        base::append_utf8(out, (unit >= 0xD800 && unit <= 0xDFFF) ? 0xFFFD : unit);
    }
    return out;
}

}  // namespace

std::vector<std::uint32_t> font_collection_face(std::span<const std::uint8_t> data) {
    if (data.size() < 4 || std::memcmp(data.data(), "ttcf", 4) != 0) return {0};
    // A collection too short to hold its count yields no faces at all, unlike a single font, which
    // yields offset 0.
    const auto count = be32(data, 8).value_or(0);
    const std::uint32_t faces = std::min<std::uint32_t>(count, 64);
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t i = 0; i < faces; ++i) {
        if (auto offset = be32(data, 12 + std::size_t{4} * i)) offsets.push_back(*offset);
    }
    return offsets;
}

std::string read_font_family_names(std::span<const std::uint8_t> data, std::uint32_t face_offset) {
    const auto table = find_table(data, face_offset, "name");
    if (!table) return {};
    const std::size_t start = table->offset;
    const auto count = be16(data, start + 2);
    const auto storage = be16(data, start + 4);
    if (!count || !storage) return {};
    const std::size_t records = std::min<std::size_t>(*count, 1024);
    std::optional<std::string> first_match;
    for (std::size_t i = 0; i < records; ++i) {
        const std::size_t record = start + 6 + 12 * i;
        const auto platform = be16(data, record);
        const auto encoding = be16(data, record + 2);
        const auto language = be16(data, record + 4);
        const auto name_id = be16(data, record + 6);
        const auto length = be16(data, record + 8);
        const auto offset = be16(data, record + 10);
        // A record that runs past the data ends the search with an empty name, even if an earlier
        // record had matched.
        if (!platform || !encoding || !language || !name_id || !length || !offset) return {};
        // Platform 3 with encoding 1 is Windows Unicode text in UTF-16; name ID 1 is the family.
        if (*platform != 3 || *encoding != 1 || *name_id != 1) continue;
        // String offsets are relative to the storage area, which is itself relative to the table's
        // start.
        const std::size_t at = start + *storage + *offset;
        if (at > data.size() || data.size() - at < *length) return {};
        auto name = decode_utf16be(data.subspan(at, *length));
        // 0x0409 is English (United States) and wins at once; otherwise the first family name in
        // table order is returned after the loop.
        if (*language == 0x0409) return name;
        if (!first_match) first_match = std::move(name);
    }
    return first_match.value_or(std::string());
}

}  // namespace qv::formats::opentype
