/*
 * Checks reading a file through a memory mapping: the bytes match the file, ownership passes on a
 * move, and what cannot be mapped is refused with an error. Files are made in a temporary folder,
 * opened, and compared through the span that bytes() returns.
 */
#include "platform/mapped_file.h"

#include "platform/regular_file.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <utility>

namespace {

using qv::platform::MappedFile;

// Copies by length, not up to a zero byte, so binary content compares in full.
std::string text_of(const MappedFile& file) {
    const auto bytes = file.bytes();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(MappedFile, HoldsTheFileByteForByteAndMovesItsMapping) {
    qv::test::TempFolder folder;
    // The explicit length keeps the zero byte in the string; built from the pointer alone it would
    // end after "ttcf".
    const std::string content("ttcf\0\x01\xff tail", 11);
    qv::test::write_file(folder.path() / "face.ttc", content);
    auto mapped = MappedFile::open(folder.path() / "face.ttc");
    ASSERT_TRUE(mapped.ok());
    EXPECT_EQ(text_of(*mapped), content);

    MappedFile moved = std::move(*mapped);
    EXPECT_EQ(text_of(moved), content);
    // The source of a move is left without bytes, so only the new owner has something to unmap.
    EXPECT_TRUE(mapped->bytes().empty());
    moved = MappedFile();  // unmapped, not leaked or unmapped twice
    EXPECT_TRUE(moved.bytes().empty());
}

TEST(MappedFile, EmptyFileGivesNoBytesAndOtherKindsAreRefused) {
    qv::test::TempFolder folder;
    qv::test::write_file(folder.path() / "empty.ttf", "");
    auto empty = MappedFile::open(folder.path() / "empty.ttf");
    // mmap rejects a length of zero, so an empty file has to succeed without a mapping.
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->bytes().empty());

    auto missing = MappedFile::open(folder.path() / "missing.ttf");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().code, 0);

    // A FIFO in a font's place would block a plain open for ever.
    const auto fifo = folder.path() / "fifo.ttf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Both a pipe and a folder exist and can be named, so the refusal has to come from the file's
    // type, with the same text for both.
    for (const auto& path : {fifo, folder.path()}) {
        auto refused = MappedFile::open(path);
        ASSERT_FALSE(refused.ok()) << path;
        EXPECT_EQ(refused.error().message, qv::platform::kNotRegularFileText) << path;
    }
}

}  // namespace
