#pragma once
// Just enough of the TrueType/OpenType container to pick a face: the faces of a collection and a
// face's family name. Every read is bounds-checked.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv::formats::opentype {

// Table-directory offsets of the faces: one face at 0 for a single font; at most 64 for a
// "ttcf" collection, skipping entries outside the data.
std::vector<std::uint32_t> font_collection_face(std::span<const std::uint8_t> data);

// The face's Windows Unicode family name (English US preferred), empty when absent or damaged.
std::string read_font_family_names(std::span<const std::uint8_t> data, std::uint32_t face_offset);

}  // namespace qv::formats::opentype