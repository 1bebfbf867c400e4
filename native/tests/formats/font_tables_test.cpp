/*
 * Builds tiny font files in memory and checks that family names, the faces of a collection and the
 * choice among them are read correctly, including from damaged bytes. A single font is assembled
 * by make_face, and make_collection strings several of them together behind a directory of
 * offsets. Offsets inside a face count from the start of the whole file, so each face has to be
 * told where it will land before it is built. The later tests cover the Windows fonts folder and a
 * real collection, which is skipped when it is not installed.
 */
#include "formats/opentype/font_tables.h"
#include "formats/opentype/system_fonts.h"
#include "platform/mapped_file.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qv::formats::opentype;

namespace {

using Bytes = std::vector<std::uint8_t>;

// OpenType numbers are big-endian, so the high byte goes first: 0x0409 is stored as 04 09. The
// buffer must already reach past at + 1.
void put16(Bytes& b, std::size_t at, std::uint16_t v) { b[at] = v >> 8; b[at + 1] = v & 0xFF; }
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (24 - 8 * i)) & 0xFF;
}

struct NameEntry {
    std::uint16_t language;
    std::u16string family;
};

// One face whose tables use absolute offsets from `base` (its position in the file).
Bytes make_face(std::size_t base, const std::vector<NameEntry>& names) {
    const std::uint16_t tables = 1;
    // 12 bytes of font header and one 16-byte table record put the name table at 28.
    const std::size_t name_start = 12 + 16 * tables;
    Bytes b(name_start + 6 + 12 * names.size());
    put16(b, 4, tables);
    std::memcpy(&b[12], "name", 4);
    put32(b, 20, static_cast<std::uint32_t>(base + name_start));
    put16(b, name_start + 2, static_cast<std::uint16_t>(names.size()));
    put16(b, name_start + 4, static_cast<std::uint16_t>(6 + 12 * names.size()));
    // Counts bytes, not characters: a five-letter first name takes 10 bytes, so the second name
    // starts at 10 from the start of the string area.
    std::size_t string_offset = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::size_t r = name_start + 6 + 12 * i;
        // Platform 3 with encoding 1 is Windows Unicode, whose strings are UTF-16BE; name ID 1,
        // set below, is the family name.
        put16(b, r, 3);
        put16(b, r + 2, 1);
        put16(b, r + 4, names[i].language);
        put16(b, r + 6, 1);
        put16(b, r + 8, static_cast<std::uint16_t>(names[i].family.size() * 2));
        put16(b, r + 10, static_cast<std::uint16_t>(string_offset));
        string_offset += names[i].family.size() * 2;
    }
    for (const auto& n : names) {
        for (char16_t c : n.family) { b.push_back(c >> 8); b.push_back(c & 0xFF); }
    }
    return b;
}

// A nonzero `claimed` replaces the true face count in the header, without adding entries to match
// it.
Bytes make_collection(const std::vector<std::vector<NameEntry>>& faces, std::uint32_t claimed = 0) {
    const std::size_t header = 12 + 4 * faces.size();
    Bytes file(header);
    std::memcpy(file.data(), "ttcf", 4);
    put32(file, 8, claimed ? claimed : static_cast<std::uint32_t>(faces.size()));
    for (std::size_t i = 0; i < faces.size(); ++i) {
        // The offset is taken before the face is appended, so it is where that face begins. With
        // two faces the first starts at 12 + 4 * 2 = 20.
        put32(file, 12 + 4 * i, static_cast<std::uint32_t>(file.size()));
        auto face = make_face(file.size(), faces[i]);
        file.insert(file.end(), face.begin(), face.end());
    }
    return file;
}

}  // namespace

TEST(FontTables, FamilyNamePrefersUsEnglishAndSurvivesDamage) {
    auto face = make_face(0, {{0x0404, u"微軟正黑體"}, {0x0409, u"Microsoft JhengHei"}});
    EXPECT_EQ(read_font_family_names(face, 0), "Microsoft JhengHei");
    auto only_other = make_face(0, {{0x0404, u"微軟正黑體"}});
    EXPECT_EQ(read_font_family_names(only_other, 0), "微軟正黑體");
    // A lone surrogate has no UTF-8 form and comes back as U+FFFD. The expected literal is split
    // because a B straight after \xBD would be read as another hex digit.
    auto surrogate = make_face(0, {{0x0409, std::u16string(u"A") + char16_t(0xD800) + u"B"}});
    EXPECT_EQ(read_font_family_names(surrogate, 0), "A\xEF\xBF\xBD" "B");
    // Cut anywhere, the reader gives an empty name instead of reading past the end.
    for (std::size_t cut = 0; cut < face.size(); ++cut) {
        // The US English string is stored last, so even the longest cut damages it while the
        // Chinese one stays whole; the result must still be empty.
        Bytes truncated(face.begin(), face.begin() + cut);
        EXPECT_TRUE(read_font_family_names(truncated, 0).empty()) << cut;
    }
}

TEST(FontTables, CollectionFaces) {
    EXPECT_EQ(font_collection_face(make_face(0, {{0x0409, u"Inter"}})), std::vector<std::uint32_t>{0});
    // Too short to hold a collection tag, so it counts as one font at offset 0.
    EXPECT_EQ(font_collection_face(Bytes{'t', 't'}), std::vector<std::uint32_t>{0});
    auto two = make_collection({{{0x0409, u"Microsoft JhengHei"}}, {{0x0409, u"Microsoft JhengHei UI"}}});
    EXPECT_EQ(font_collection_face(two).size(), 2u);
    EXPECT_EQ(choose_face(two, {" UI"}), 1u);
    EXPECT_EQ(choose_face(make_face(0, {{0x0409, u"Inter"}}), {" UI"}), 0u);

    std::vector<std::vector<NameEntry>> many(100, {{0x0409, u"Face"}});
    EXPECT_EQ(font_collection_face(make_collection(many)).size(), 64u);
    // A count that claims more entries than the file holds lists only those inside it.
    auto liar = make_collection({{{0x0409, u"Face"}}}, 100);
    // Keeps the 12-byte header and one 4-byte offset out of the 100 claimed.
    liar.resize(16);
    EXPECT_EQ(font_collection_face(liar).size(), 1u);
    EXPECT_TRUE(font_collection_face(Bytes{'t', 't', 'c', 'f', 0, 1}).empty());
}

TEST(SystemFonts, WindowsFontsFolder) {
    EXPECT_EQ(windows_fonts_folder("C:\\Windows", "D:\\W"), std::filesystem::path("C:\\Windows") / "Fonts");
    EXPECT_EQ(windows_fonts_folder("", "D:\\W"), std::filesystem::path("D:\\W") / "Fonts");
    EXPECT_FALSE(windows_fonts_folder(nullptr, "").has_value());
}

TEST(SystemFonts, PicksTheTraditionalChineseFaceOfTheNotoCollection) {
    const std::filesystem::path noto = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    auto file = qv::platform::MappedFile::open(noto);
    if (!file.ok()) GTEST_SKIP() << "fonts-noto-cjk is not installed";
    const auto bytes = file->bytes();
    const auto faces = font_collection_face(bytes);
    const auto index = choose_face(bytes, {" UI", " TC"});
    // Must hold before `faces` is indexed below.
    ASSERT_LT(index, faces.size());
    EXPECT_EQ(read_font_family_names(bytes, faces[index]), "Noto Sans CJK TC");
}
