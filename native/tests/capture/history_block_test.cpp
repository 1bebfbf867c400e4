/*
 * Pins down the history block file format byte by byte, along with the lifetime of the cache
 * directories. Samples are written to a fresh test directory, read back and compared, while the
 * raw bytes are checked for the magic, the version digit and the gzip part behind it. Other tests
 * build or damage files by hand and expect a particular error text, so rewording a message breaks
 * them. The last test follows a cache directory from creation until its last shared holder lets
 * go.
 */
#include "capture/cache_directory.h"
#include "formats/cache/history_block.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "base/gzip_member.h"
#include "support/test_files.h"

namespace qv::capture {
namespace {

// A file that cannot be opened gives an empty vector, so callers index into the result only after
// a write has succeeded.
std::vector<std::uint8_t> file_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// An existing file is replaced, which lets a test write a changed version under the same name. The
// stream closes on return, so the bytes can be read back at once.
void write_bytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(BlockPacking, TwoBitsPerValueLowestFirstPaddedWithUnknown) {
    std::uint8_t one = 0;
    // The first value takes the lowest bits: 1 + (0 << 2) + (2 << 4) + (3 << 6) = 1 + 32 + 192 =
    // 0xE1.
    formats::cache::pack_two_bit_values({1, 0, 2, 3}, 4, &one);
    EXPECT_EQ(one, 0xE1);
    std::uint8_t two[2] = {};
    formats::cache::pack_two_bit_values({0, 0, 0, 0, 1}, 5, two);
    EXPECT_EQ(two[1], 0x01);  // pin 4 in bits 0-1 of the second byte, the rest zero
    // Values 3 and 4 are absent and become 3: the fourth fills bits 6-7 of the first byte (0xC0),
    // the fifth bits 0-1 of the second (0x03).
    formats::cache::pack_two_bit_values({0, 0, 0}, 5, two);
    EXPECT_EQ(two[0], 0xC0);  // short list padded with 3
    EXPECT_EQ(two[1], 0x03);
}

TEST(BlockFiles, RoundTripPadsShortSamplesAndDrives) {
    const auto dir = test::fresh_test_dir("scanner");
    // The number is padded to eight digits, and a longer one is written in full rather than cut.
    const auto path = dir / formats::cache::history_block_file_name(12);
    EXPECT_EQ(path.filename(), "block-00000012.qmhist");
    EXPECT_EQ(formats::cache::history_block_file_name(123'456'789), "block-123456789.qmhist");
    // The widest sample sets the pin count, here 5, so the first one comes back with two more
    // levels of 3. Since the second has drives, the first gets a full row of 3 for its own.
    std::vector<model::HistorySample> in = {
        {{1, 0, 2}, {}, 7, 100},
        {{0, 1, 1, 3, 2}, {0, 1, 2}, 8, 200},
    };
    auto size = formats::cache::write_history_block(path, in);
    ASSERT_TRUE(size.ok()) << size.error();
    EXPECT_EQ(*size, std::filesystem::file_size(path));
    const auto bytes = file_bytes(path);
    // The magic is eight bytes: seven characters, the last being the version digit, and a zero.
    // Version 3 is the one with drives.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 7), "QMHIST3");
    EXPECT_EQ(bytes[7], 0);
    std::vector<model::HistorySample> out;
    ASSERT_TRUE(formats::cache::read_history_block(path, out).ok());
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].levels, (std::vector<std::uint8_t>{1, 0, 2, 3, 3}));
    EXPECT_EQ(out[0].drives, (std::vector<std::uint8_t>{3, 3, 3, 3, 3}));
    EXPECT_EQ(out[1].drives, (std::vector<std::uint8_t>{0, 1, 2, 3, 3}));
    EXPECT_EQ(out[1].index, 8u);
    EXPECT_EQ(out[1].time_us, 200u);

    // Without drives the block is version 2 and reads back without drives.
    ASSERT_TRUE(formats::cache::write_history_block(path, {{{1}, {}, 0, 5}}).ok());
    EXPECT_EQ(file_bytes(path)[6], '2');
    // Emptied so that out[0] can only come from this read and not from the one before.
    out.clear();
    ASSERT_TRUE(formats::cache::read_history_block(path, out).ok());
    EXPECT_TRUE(out[0].drives.empty());
}

TEST(BlockFiles, GzipPartAfterMagicIsPlainGzip) {
    const auto dir = test::fresh_test_dir("scanner");
    const auto path = dir / "b.qmhist";
    ASSERT_TRUE(formats::cache::write_history_block(path, {{{1, 1}, {}, 0, 5}}).ok());
    const auto bytes = file_bytes(path);
    EXPECT_EQ(bytes[8 + 9], 0xFF);  // OS byte of our fixed header
    // The gzip member begins right after the eight bytes of magic, and an ordinary gzip reader has
    // to accept it.
    const auto body = base::gunzip_member(std::span(bytes).subspan(8), 1 << 20);
    ASSERT_TRUE(body.ok());
    // 12 bytes of header (an 8-byte sample count and a 4-byte pin count), 16 for the sample's
    // index and time, and 1 for its two levels packed together. Without drives nothing follows.
    EXPECT_EQ(body->size(), 12u + 16u + 1u);
}

TEST(BlockFiles, VersionOneUncompressedIsRead) {
    const auto dir = test::fresh_test_dir("scanner");
    std::vector<std::uint8_t> bytes = {'Q', 'M', 'H', 'I', 'S', 'T', '1', 0};
    // The encoded body goes straight behind the magic with no gzip around it. Both samples have
    // four levels, so nothing is padded.
    const auto body = formats::cache::encode_history_block_body({{{1, 0, 2, 3}, {}, 1, 10}, {{0, 0, 0, 1}, {}, 2, 20}}, false);
    bytes.insert(bytes.end(), body.begin(), body.end());
    write_bytes(dir / "v1", bytes);
    std::vector<model::HistorySample> out;
    ASSERT_TRUE(formats::cache::read_history_block(dir / "v1", out).ok());
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].levels, (std::vector<std::uint8_t>{1, 0, 2, 3}));
    EXPECT_TRUE(out[1].drives.empty());
}

TEST(BlockFiles, MalformedBlocksAreRefused) {
    const auto dir = test::fresh_test_dir("scanner");
    std::vector<model::HistorySample> out;
    // The file is longer than the magic, so it is the unknown version digit that is refused; the
    // three-byte file below ends before its magic is complete.
    write_bytes(dir / "v4", {'Q', 'M', 'H', 'I', 'S', 'T', '4', 0, 0, 0});
    auto r = formats::cache::read_history_block(dir / "v4", out);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), (dir / "v4").string() + " is not a Quellmar history block");

    write_bytes(dir / "short", {'Q', 'M', 'H'});
    r = formats::cache::read_history_block(dir / "short", out);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "unexpected end of file");

    // A huge announced count with no records ends at end of file, not in an allocation.
    std::vector<std::uint8_t> liar = {'Q', 'M', 'H', 'I', 'S', 'T', '1', 0};
    for (int i = 0; i < 8; ++i) liar.push_back(0xFF);
    // The pin count is stored lowest byte first, so 0x10, 0, 0, 0 reads as 16.
    for (int i = 0; i < 4; ++i) liar.push_back(i == 0 ? 0x10 : 0);  // 16 pins
    write_bytes(dir / "liar", liar);
    r = formats::cache::read_history_block(dir / "liar", out);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "unexpected end of file");
    // Bytes 16 to 19 hold the pin count: 8 of magic and 8 of sample count come before it. The
    // error differs from the one above because the pin count is judged before any record is read.
    liar[16] = liar[17] = liar[18] = liar[19] = 0xFF;  // 2^32 - 1 pins
    write_bytes(dir / "liar", liar);
    r = formats::cache::read_history_block(dir / "liar", out);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "history block declares an implausible pin count");

    // A damaged gzip trailer is caught.
    ASSERT_TRUE(formats::cache::write_history_block(dir / "crc", {{{1}, {}, 0, 1}}).ok());
    auto bytes = file_bytes(dir / "crc");
    // A gzip member ends with a 4-byte checksum and a 4-byte length. The sixth byte from the end
    // is in the checksum, so the data still unpacks to the right length and only the checksum
    // disagrees.
    bytes[bytes.size() - 6] ^= 0x55;
    write_bytes(dir / "crc", bytes);
    out.clear();
    r = formats::cache::read_history_block(dir / "crc", out);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "corrupt gzip stream does not have a matching checksum");
}

TEST(BlockFiles, FailedWriteLeavesNoFile) {
    const auto dir = test::fresh_test_dir("scanner");
    // A directory already has the name, so no file can be put there.
    std::filesystem::create_directory(dir / "taken");
    auto r = formats::cache::write_history_block(dir / "taken", {{{1}, {}, 0, 1}});
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken"));  // what was there is left alone
    // The parent folder does not exist, and the writer must fail rather than create it.
    r = formats::cache::write_history_block(dir / "missing" / "b.qmhist", {{{1}, {}, 0, 1}});
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(CacheDirectories, NamedByProcessAndCounterAndRemovedWithLastHolder) {
    const auto dir = test::fresh_test_dir("scanner");
    auto a = create_cache_directory(dir);
    ASSERT_TRUE(a.ok()) << a.error().message;
    auto b = create_cache_directory(dir);
    ASSERT_TRUE(b.ok());
    // The path is copied, because it is still needed after the directory object is gone.
    const auto a_path = (*a)->path();
    EXPECT_EQ(a_path.parent_path().filename(), kCacheParentFolderName);
    const std::string prefix = std::to_string(::getpid()) + "-";
    // rfind from position 0 can match only at the start, so this asks whether the name begins with
    // the process number and a dash.
    EXPECT_EQ(a_path.filename().string().rfind(prefix, 0), 0u);
    EXPECT_NE(a_path, (*b)->path());
    SharedCacheDirectory holder = *a;
    // Overwriting the result with an error gives up its share. holder still has one, so the
    // directory must stay until the reset below.
    a = err(CacheDirectoryError{});
    EXPECT_TRUE(std::filesystem::exists(a_path));
    holder.reset();
    EXPECT_FALSE(std::filesystem::exists(a_path));
}

}  // namespace
}  // namespace qv::capture
