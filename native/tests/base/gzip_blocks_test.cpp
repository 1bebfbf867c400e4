/*
 * Deflates two texts as separate blocks, one marked as a middle block and one as the last, then
 * inflates each on its own. The caller has to state both the block's role and its exact text
 * length, and a mismatch in either makes the inflater refuse. One inflater and one output text
 * serve the whole first test, so state left by one call would show in the next. The second test
 * covers the checksum, both joined from parts and continued.
 */
#include "base/gzip_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using qv::base::GzipBlockDeflater;
using qv::base::GzipBlockInflater;
using qv::base::InflatedText;

std::vector<std::uint8_t> bytes_of_text(std::string_view text) { return {text.begin(), text.end()}; }

// Uses EXPECT rather than ASSERT because a fatal gtest assertion cannot be used in a function that
// returns a value; after a failure the test goes on with whatever was written.
std::vector<std::uint8_t> deflated(std::string_view text, bool last) {
    GzipBlockDeflater deflater(6);
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(deflater.deflate(bytes_of_text(text), last, out));
    return out;
}

std::string text_of(const InflatedText& text) { return {text.bytes().begin(), text.bytes().end()}; }

// Each block inflates alone to exactly its text; a block read as what it is not (a middle
// block as the last, the last as a middle one), or listed with a text one byte off, is refused
// and leaves no text behind.
TEST(GzipBlocks, ABlockInflatesAloneOnlyAsWhatItIs) {
    const std::string middle_text(70000, 'a');
    const std::string last_text = "the end of the recording]}";
    auto middle = deflated(middle_text, false);
    auto last = deflated(last_text, true);
    // Copied before inflating, since the block is passed as writable; the refused cases below
    // reuse the same vector and rely on it being unchanged.
    const auto middle_bytes = middle;

    GzipBlockInflater inflater;
    InflatedText text;
    ASSERT_TRUE(inflater.inflate(middle, false, middle_text.size(), text));
    EXPECT_EQ(text_of(text), middle_text);
    EXPECT_EQ(middle, middle_bytes) << "the lent bytes are given back as they were";
    ASSERT_TRUE(inflater.inflate(last, true, last_text.size(), text));
    EXPECT_EQ(text_of(text), last_text);

    struct Case {
        const char* what;
        std::vector<std::uint8_t>* block;
        bool last;
        std::size_t text_bytes;
    };
    const Case refused[] = {
        {"a middle block read as the last", &middle, true, middle_text.size()},
        {"the last block read as a middle one", &last, false, last_text.size()},
        {"a text listed a byte longer", &middle, false, middle_text.size() + 1},
        {"a text listed a byte shorter", &middle, false, middle_text.size() - 1},
        {"the last block's text listed a byte shorter", &last, true, last_text.size() - 1},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(inflater.inflate(*c.block, c.last, c.text_bytes, text)) << c.what;
        // The text still holds the last block's content when the first case runs, so a refusal has
        // to clear it, not merely write nothing.
        EXPECT_EQ(text.size(), 0u) << c.what;
    }
    std::vector<std::uint8_t> cut(middle.begin(), middle.end() - 3);
    EXPECT_FALSE(inflater.inflate(cut, false, middle_text.size(), text)) << "a block cut short";
    std::vector<std::uint8_t> empty;
    EXPECT_FALSE(inflater.inflate(empty, true, 0, text)) << "no block at all";
}

TEST(GzipBlocks, TheChecksumIsGzipsAndJoinsAcrossBlocks) {
    EXPECT_EQ(qv::base::gzip_crc32(bytes_of_text("123456789")), 0xCBF43926u);
    // No bytes give 0.
    EXPECT_EQ(qv::base::gzip_crc32({}), 0u);
    const auto first = bytes_of_text("blocks of a recording, ");
    const auto second = bytes_of_text("read apart and joined");
    auto whole = first;
    whole.insert(whole.end(), second.begin(), second.end());
    // Joining needs the length of the second part as well as both checksums, because the first
    // checksum has to be advanced over that many bytes.
    EXPECT_EQ(qv::base::gzip_crc32_joined(qv::base::gzip_crc32(first), qv::base::gzip_crc32(second), second.size()),
              qv::base::gzip_crc32(whole));
    // The same result by passing the first part's checksum as the starting value for the second.
    EXPECT_EQ(qv::base::gzip_crc32(second, qv::base::gzip_crc32(first)), qv::base::gzip_crc32(whole));
}

}  // namespace
