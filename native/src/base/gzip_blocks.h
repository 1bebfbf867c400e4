#pragma once
// A gzip member made of independent blocks, as pigz writes one: each block is raw deflate begun
// from an empty window and ended on a byte boundary (a full flush), the last one with the final
// block, so blocks are compressed on several threads at once and, where they start is known,
// inflated apart. Any inflater reads the member as one ordinary stream. Where the blocks start
// is listed in an extra field of the member's header (subfield "QB"), which gzip ignores.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace qv::base {

// One block: its compressed bytes and the bytes they inflate to.
struct GzipBlockEntry {
    std::uint32_t compressed = 0;
    std::uint32_t text = 0;

    friend bool operator==(const GzipBlockEntry&, const GzipBlockEntry&) = default;
};

// The most blocks a header lists: its extra field holds 65,535 bytes.
inline constexpr std::size_t kMaxGzipBlocks = 8000;

// Compresses blocks one after another with one zlib stream, reset for each.
class GzipBlockDeflater {
public:
    explicit GzipBlockDeflater(int level);
    ~GzipBlockDeflater();
    GzipBlockDeflater(const GzipBlockDeflater&) = delete;
    GzipBlockDeflater& operator=(const GzipBlockDeflater&) = delete;

    // Replaces `out` with the raw deflate of `text`; false when zlib fails.
    bool deflate(std::span<const std::uint8_t> text, bool last, std::vector<std::uint8_t>& out);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The text of one inflated block. Its storage is grown without being cleared, so the pages a
// block that claims more than it holds never reaches are never touched; it is kept from block
// to block for its capacity.
class InflatedText {
public:
    std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }
    std::size_t size() const { return size_; }

private:
    friend class GzipBlockInflater;
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Inflates whole blocks, each into a buffer of the text it lists.
class GzipBlockInflater {
public:
    GzipBlockInflater();
    ~GzipBlockInflater();
    GzipBlockInflater(const GzipBlockInflater&) = delete;
    GzipBlockInflater& operator=(const GzipBlockInflater&) = delete;

    // Replaces `out` with the block's text: exactly `text_bytes` from exactly the bytes of
    // `compressed`, the last block ending with the final one. False for anything else.
    // `compressed` is lent for the call: two bytes are added at its end and taken off again.
    bool inflate(std::vector<std::uint8_t>& compressed, bool last, std::size_t text_bytes, InflatedText& out);

private:
    struct State;
    std::unique_ptr<State> state_;
};

std::uint32_t gzip_crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);
// The CRC-32 of two pieces joined, from the CRC of each and the second's length.
std::uint32_t gzip_crc32_joined(std::uint32_t first, std::uint32_t second, std::uint64_t second_length);

// The header of a member of `blocks` (zeros in place of the entries when they are not known
// yet: the header is written again once they are); its size depends only on the block count.
std::vector<std::uint8_t> gzip_block_header(std::size_t block_count, std::span<const GzipBlockEntry> blocks = {});
// The 8-byte trailer: the CRC-32 and the length modulo 2^32 of the whole text.
std::array<std::uint8_t, 8> gzip_trailer(std::uint32_t crc, std::uint64_t length);
// Whether `trailer` is the one gzip_trailer gives for `crc` and `length`.
bool gzip_trailer_matches(std::span<const std::uint8_t, 8> trailer, std::uint32_t crc, std::uint64_t length);

struct GzipBlockIndex {
    std::vector<GzipBlockEntry> blocks;
    std::size_t header_bytes = 0;  // where the first block starts
};
// The blocks a header written by gzip_block_header lists; none for any other header.
std::optional<GzipBlockIndex> read_gzip_block_index(std::span<const std::uint8_t> head);

}  // namespace qv::base
