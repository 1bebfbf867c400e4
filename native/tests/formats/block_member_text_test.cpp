// A recording's gzip member read front to back: by its listed blocks, a batch at a time, or as
// one stream, the text is the same wherever the reads cut it; damage is refused, after the text
// before it, with the kind a one-stream read gives.

#include "formats/qm/block_member_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gzip_blocks.h"

namespace qv::formats::qm {
namespace {

using base::GzipReadError;

// Some 12 MiB of text in blocks of 256 KiB: several batches.
std::string long_text() {
    std::string text;
    for (std::uint32_t i = 0; text.size() < (std::size_t{12} << 20); ++i)
        text += "{\"time_ms\":" + std::to_string(i) + ",\"values\":{\"a\":" + std::to_string(i % 2) + "}},";
    return text;
}

// The text as a member that lists its blocks, as the program saves a long recording.
std::string listed_member(const std::string& text, std::size_t block = std::size_t{256} << 10) {
    std::vector<base::GzipBlockEntry> entries;
    std::string body;
    base::GzipBlockDeflater deflater(1);
    for (std::size_t at = 0; at < text.size(); at += block) {
        const std::size_t n = std::min(block, text.size() - at);
        std::vector<std::uint8_t> out;
        EXPECT_TRUE(deflater.deflate({reinterpret_cast<const std::uint8_t*>(text.data()) + at, n}, at + n == text.size(), out));
        entries.push_back({static_cast<std::uint32_t>(out.size()), static_cast<std::uint32_t>(n)});
        body.append(out.begin(), out.end());
    }
    const auto header = base::gzip_block_header(entries.size(), entries);
    const auto trailer = base::gzip_trailer(
        base::gzip_crc32({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}), text.size());
    return std::string(header.begin(), header.end()) + body + std::string(trailer.begin(), trailer.end());
}

std::string plain_member(const std::string& text) {
    std::string member;
    base::GzipMemberWriter writer([&](std::span<const std::uint8_t> bytes) { member.append(bytes.begin(), bytes.end()); return true; }, 1);
    EXPECT_TRUE(writer.write(text));
    EXPECT_TRUE(writer.finish());
    return member;
}

struct ReadOut {
    std::string text;
    std::optional<GzipReadError::Kind> failure;
    bool by_blocks = false;
};

// Reads `member` whole in reads of `chunk` bytes (the first few one byte each), the source giving
// at most `given` bytes a call.
ReadOut read_all(const std::string& member, bool by_blocks, std::size_t chunk, std::size_t given = 100'000) {
    std::size_t at = 0;
    BlockMemberText reader(
        [&](std::span<std::uint8_t> out) -> Result<std::size_t, std::string> {
            const std::size_t n = std::min({out.size(), member.size() - at, given});
            std::memcpy(out.data(), member.data() + at, n);
            at += n;
            return n;
        },
        by_blocks);
    ReadOut result;
    std::vector<std::uint8_t> buffer(chunk);
    for (int reads = 0;; ++reads) {
        auto got = reader.read(std::span(buffer).first(reads < 5 ? 1 : chunk));
        if (!got) {
            result.failure = got.error().kind;
            break;
        }
        if (*got == 0) break;
        result.text.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*got));
    }
    result.by_blocks = reader.read_by_blocks();
    return result;
}

TEST(BlockMemberText, GivesTheTextWhereverTheReadsCutIt) {
    const std::string text = long_text();
    const std::string listed = listed_member(text);
    // Blocks this large are written when a recording has more text than the list has rows for.
    const std::string large_blocks = listed_member(text, std::size_t{3} << 20);
    const std::string plain = plain_member(text);
    struct Case {
        const char* what;
        const std::string* member;
        bool by_blocks;
        bool read_by_blocks;
    };
    const Case cases[] = {
        {"a listed member by its blocks", &listed, true, true},
        {"a listed member as one stream", &listed, false, false},
        {"blocks larger than a batch", &large_blocks, true, true},
        {"a member with no list", &plain, true, false},
    };
    for (const Case& c : cases)
        for (const std::size_t chunk : {std::size_t{7777}, std::size_t{1} << 20}) {
            const ReadOut out = read_all(*c.member, c.by_blocks, chunk);
            EXPECT_FALSE(out.failure) << c.what;
            EXPECT_TRUE(out.text == text) << c.what << ", reads of " << chunk;
            EXPECT_EQ(out.by_blocks, c.read_by_blocks) << c.what;
        }
    // A source that gives a few bytes at a time, header and all.
    EXPECT_TRUE(read_all(listed, true, 65536, 5).text == text);
}

TEST(BlockMemberText, DamageIsRefusedAfterTheTextBeforeIt) {
    const std::string text = long_text();
    const std::string listed = listed_member(text);
    std::string bad_crc = listed;
    bad_crc[bad_crc.size() - 8] ^= 1;
    std::string flipped = listed;
    for (std::size_t i = flipped.size() / 2; i < flipped.size() / 2 + 64; ++i) flipped[i] = static_cast<char>(~flipped[i]);
    struct Case {
        const char* what;
        std::string member;
        GzipReadError::Kind kind;
        bool whole_text;  // by blocks, every byte of the text came before the refusal
        bool as_one_stream = true;  // one stream refuses it the same way (a damaged block may inflate to other text)
    };
    const Case cases[] = {
        {"a wrong checksum", bad_crc, GzipReadError::Kind::Checksum, true},
        {"no trailer", listed.substr(0, listed.size() - 8), GzipReadError::Kind::Truncated, true},
        {"cut in a block", listed.substr(0, listed.size() / 2), GzipReadError::Kind::Truncated, false},
        {"a damaged block", flipped, GzipReadError::Kind::Corrupt, false, false},
    };
    for (const Case& c : cases) {
        for (const bool by_blocks : {true, false}) {
            const ReadOut out = read_all(c.member, by_blocks, 65536);
            ASSERT_TRUE(out.failure) << c.what;
            if (!by_blocks && !c.as_one_stream) continue;
            EXPECT_EQ(*out.failure, c.kind) << c.what << (by_blocks ? " by blocks" : " as one stream");
            EXPECT_TRUE(text.starts_with(out.text)) << c.what;
            if (by_blocks && c.whole_text) EXPECT_EQ(out.text.size(), text.size()) << c.what;
        }
    }
}

}  // namespace
}  // namespace qv::formats::qm
