/*
 * Builds a minimal 64-bit PE image in memory and reads one DLL's delay imports back out of it.
 * PeImage writes a valid image in its constructor, and the tests then overwrite single fields
 * through its helpers or the public bytes_ before reading. The vector stands for the loaded image,
 * so an RVA is a plain index into it. Failures come back as text, which the tests compare word for
 * word.
 */
#include "backends/ftdi_mpsse/pe_delay_imports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace qv::hardware {
namespace {

// A small 64-bit image: a delay-import directory with a KERNEL32 descriptor, then FTD2XX.dll
// importing ordinal 71 and FT_Open by name.
class PeImage {
public:
    // The zero fill supplies the terminators: the third descriptor at 0x1040 and the third
    // name-table entry at 0x2010 stay zero and end their lists.
    PeImage() : bytes_(0x3000, 0) {
        bytes_[0] = 'M';
        bytes_[1] = 'Z';
        put(0x3C, 0x80, 4);
        std::memcpy(&bytes_[0x80], "PE\0\0", 4);
        put(0x80 + 0x18, 0x20B, 2);
        put(0x80 + 0x50, 0x3000, 4);
        put(0x80 + 0x84, 16, 4);
        // Data directory 13 is the delay-import one: the optional header starts at 0x98, its
        // directories at 0x108, and 0x108 + 13 * 8 = 0x170.
        put(0x80 + 0xF0, 0x1000, 4);
        descriptor(0, 1, 0x1800, 0x1C00);
        text(0x1800, "KERNEL32.dll");
        descriptor(1, 1, 0x1810, 0x2000);
        text(0x1810, "FTD2XX.dll");
        // The top bit marks an import by ordinal. Without it the entry is the RVA of a two-byte
        // hint followed by the name, which is why the name itself stands at 0x2102.
        put(0x2000, (1ull << 63) | 71, 8);
        put(0x2008, 0x2100, 8);
        text(0x2102, "FT_Open");
    }

    void put(std::size_t at, std::uint64_t value, int length) {
        for (int i = 0; i < length; ++i) bytes_[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    void text(std::size_t at, const std::string& s) { std::memcpy(&bytes_[at], s.c_str(), s.size() + 1); }
    void descriptor(int index, std::uint32_t attributes, std::uint32_t name, std::uint32_t table) {
        const std::size_t at = 0x1000 + 32 * index;
        put(at, attributes, 4);
        put(at + 4, name, 4);
        put(at + 16, table, 4);
    }
    Result<std::vector<backends::ftdi_mpsse::DelayImport>, std::string> imports() const { return backends::ftdi_mpsse::read_delay_imports(bytes_, "ftd2xx.dll"); }

    std::vector<std::uint8_t> bytes_;
};

TEST(PeDelayImports, ListsTheLibraryImportsInOrder) {
    PeImage image;
    const auto imports = image.imports();
    ASSERT_TRUE(imports.ok()) << imports.error();
    ASSERT_EQ(imports->size(), 2u);
    EXPECT_EQ(backends::ftdi_mpsse::delay_import_text((*imports)[0]), "ordinal 71");
    EXPECT_EQ(backends::ftdi_mpsse::delay_import_text((*imports)[1]), "FT_Open");

    // No delay-import directory at all, or no descriptor for the library: nothing to look up.
    PeImage no_directory;
    // A directory count of 13 covers indexes 0 to 12, so entry 13 does not exist even though its
    // bytes are still filled in.
    no_directory.put(0x80 + 0x84, 13, 4);
    EXPECT_TRUE(no_directory.imports()->empty());
    PeImage other_library;
    other_library.text(0x1810, "OTHER.dll\0");
    EXPECT_TRUE(other_library.imports()->empty());
}

TEST(PeDelayImports, BrokenImagesGiveTheirDetail) {
    struct Case {
        const char* what;
        std::function<void(PeImage&)> damage;
        const char* detail;
    };
    const Case cases[] = {
        {"no MZ", [](PeImage& i) { i.bytes_[0] = 'X'; }, "no MZ header"},
        {"PE offset too far", [](PeImage& i) { i.put(0x3C, 4093, 4); }, "offset outside the image"},
        {"no PE", [](PeImage& i) { i.bytes_[0x81] = 'X'; }, "no PE header"},
        {"32-bit", [](PeImage& i) { i.put(0x98, 0x10B, 2); }, "not a 64-bit image"},
        {"tiny SizeOfImage", [](PeImage& i) { i.put(0xD0, 0x100, 4); }, "offset outside the image"},
        {"directory outside", [](PeImage& i) { i.put(0x170, 0x2FFC, 4); }, "offset outside the image"},
        {"not RVA-based", [](PeImage& i) { i.descriptor(1, 0, 0x1810, 0x2000); }, "delay-import entry is not RVA-based"},
        {"name runs off", [](PeImage& i) { i.put(0x1004, 0x2FFE, 4); i.put(0x2FFE, 0x4141, 2); },
         "offset outside the image"},
        {"long name", [](PeImage& i) { i.text(0x1800, std::string(256, 'a')); }, "name is too long"},
        {"bad UTF-8", [](PeImage& i) { i.text(0x2102, "FT_\xff"); }, "name is not UTF-8"},
        {"endless names",
         [](PeImage& i) {
             // The 4096 entries take 0x8000 bytes and end at 0xB000, well inside the enlarged
             // image, so a limit on entries and not the bounds check has to stop the walk.
             // SizeOfImage must grow as well, or the bounds check would come first.
             i.bytes_.resize(0x10000, 0);
             i.put(0xD0, 0x10000, 4);
             for (int k = 0; k < 4096; ++k) i.put(0x3000 + 8 * k, (1ull << 63) | 1, 8);
             i.descriptor(1, 1, 0x1810, 0x3000);
         },
         "delay-import name table has no end"},
    };
    for (const Case& c : cases) {
        PeImage image;
        c.damage(image);
        const auto imports = image.imports();
        ASSERT_FALSE(imports.ok()) << c.what;
        EXPECT_EQ(imports.error(), c.detail) << c.what;
    }
    // Fewer bytes than the header claims never reads past what was handed in.
    PeImage image;
    EXPECT_EQ(backends::ftdi_mpsse::read_delay_imports(std::span(image.bytes_).first(0x1004), "ftd2xx.dll").error(),
              "offset outside the image");
}

TEST(PeDelayImports, NameRules) {
    PeImage image;
    image.text(0x2800, std::string(255, 'n'));
    EXPECT_EQ(backends::ftdi_mpsse::read_import_name(image.bytes_, 0x3000, 0x2800)->size(), 255u);
    // The bound passed in counts, not the vector's length: 0x2880 leaves 128 bytes of the
    // 255-character name and no terminator.
    EXPECT_EQ(backends::ftdi_mpsse::read_import_name(image.bytes_, 0x2880, 0x2800).error(), "offset outside the image");
}

}  // namespace
}  // namespace qv::hardware
