/*
 * Checks the limited text read against real files: content comes back unchanged, while oversized
 * files, invalid UTF-8, missing paths and anything but a regular file are refused with an exact
 * error text. Most inputs are made in one scratch folder that the tests share, so each test uses
 * its own file names and clears leftovers where an existing entry would get in the way.
 */
#include "platform/text_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "support/test_files.h"

namespace {

// One folder for the whole program, removed when it ends.
std::filesystem::path scratch(const std::string& name) {
    // Created on the first call and destroyed at normal program exit, so the paths stay usable
    // across tests.
    static const qv::test::TempFolder folder;
    return folder.path() / name;
}

// Binary mode keeps "\r\n" as written. The temporary stream closes at the end of its statement, so
// the content is on disk before the path is returned.
std::filesystem::path write_file(const std::string& name, const std::string& content) {
    const auto path = scratch(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

}  // namespace

TEST(ReadTextFileLimited, ReturnsUtf8ContentByteForByte) {
    // The explicit length of 30 keeps the embedded null byte and the "tail" after it; without it
    // the string would stop at byte 25.
    const std::string content("entity X is\r\n  -- \xe8\x85\xb3\xe4\xbd\x8d\n\0tail", 30);
    const auto path = write_file("qv-text-ok.txt", content);
    auto text = qv::platform::read_text_file_limited(path);
    ASSERT_TRUE(text.ok()) << text.error();
    EXPECT_EQ(*text, content);
}

TEST(ReadTextFileLimited, SizeLimitIsSixteenMebibytesInclusive) {
    const std::size_t limit = 16u * 1024 * 1024;
    const auto exact = write_file("qv-text-exact.txt", std::string(limit, 'a'));
    auto accepted = qv::platform::read_text_file_limited(exact);
    ASSERT_TRUE(accepted.ok()) << accepted.error();
    EXPECT_EQ(accepted->size(), limit);

    // Grows the same file by a single byte, from 16,777,216 to 16,777,217, so only the limit can
    // explain the different result.
    std::filesystem::resize_file(exact, limit + 1);
    auto refused = qv::platform::read_text_file_limited(exact);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), exact.string() + " is larger than 16 MiB");
    std::filesystem::remove(exact);
}

TEST(ReadTextFileLimited, ContentBeyondTheReportedSizeIsStillRead) {
    // /proc files report a size of 0: the read must not trust the metadata size.
    auto text = qv::platform::read_text_file_limited("/proc/self/status");
    ASSERT_TRUE(text.ok()) << text.error();
    EXPECT_NE(text->find("Name:"), std::string::npos);
}

TEST(ReadTextFileLimited, ErrorTexts) {
    const auto folder = scratch("qv-text-folder");
    std::filesystem::create_directories(folder);
    const auto missing = scratch("qv-text-missing.txt");
    std::filesystem::remove(missing);
    // The bytes 0xFF and 0xFE occur nowhere in valid UTF-8, so the two good letters before them
    // cannot save the file.
    const auto binary = write_file("qv-text-binary.bin", std::string("ok\xff\xfe", 4));

    auto dir = qv::platform::read_text_file_limited(folder);
    ASSERT_FALSE(dir.ok());
    EXPECT_EQ(dir.error(), folder.string() + " is not a regular file");

    auto absent = qv::platform::read_text_file_limited(missing);
    ASSERT_FALSE(absent.ok());
    EXPECT_EQ(absent.error(), missing.string() + ": No such file or directory (os error 2)");

    auto invalid = qv::platform::read_text_file_limited(binary);
    ASSERT_FALSE(invalid.ok());
    EXPECT_EQ(invalid.error(), binary.string() + ": stream did not contain valid UTF-8");

    auto fifo_path = scratch("qv-text-fifo");
    // mkfifo fails when the name already exists.
    std::filesystem::remove(fifo_path);
    ASSERT_EQ(::mkfifo(fifo_path.c_str(), 0600), 0);
    // Nothing ever opens the writing end, so a plain blocking open for reading would hang here
    // instead of returning an error.
    auto fifo = qv::platform::read_text_file_limited(fifo_path);
    ASSERT_FALSE(fifo.ok());
    EXPECT_EQ(fifo.error(), fifo_path.string() + " is not a regular file");
}

TEST(ReadTextFileLimited, ASymbolicLinkIsFollowedToARegularFileOnly) {
    const auto target = write_file("qv-text-link-target.txt", "entity X is");
    const auto link = scratch("qv-text-link.txt");
    std::filesystem::remove(link);
    std::filesystem::create_symlink(target, link);
    auto read = qv::platform::read_text_file_limited(link);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value(), "entity X is");
    // A link to a device is no way around the check.
    std::filesystem::remove(link);
    // /dev/zero has no end, so the refusal has to come from the file type. The expected error
    // names the link, not its target.
    std::filesystem::create_symlink("/dev/zero", link);
    auto device = qv::platform::read_text_file_limited(link);
    ASSERT_FALSE(device.ok());
    EXPECT_EQ(device.error(), link.string() + " is not a regular file");
    std::filesystem::remove(link);
}
