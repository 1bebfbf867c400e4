/*
 * Writes and reads the parts of a gzip member whose deflate blocks stand alone. A member is the
 * header from gzip_block_header, the output of GzipBlockDeflater::deflate for each block in text
 * order, and gzip_trailer over the whole text. Reading starts with read_gzip_block_index, whose
 * entries give the compressed size to hand to GzipBlockInflater::inflate and the text size to
 * demand from it. The deflater and the inflater each keep one library state and use it again for
 * the next block.
 */
#include "base/gzip_blocks.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>

namespace qv::base {

namespace {
constexpr std::uint8_t kExtraFlag = 0x04;
constexpr std::uint8_t kSubfieldId[2] = {'Q', 'B'};
// Two 32-bit sizes, low byte first: the compressed bytes, then the text.
constexpr std::size_t kEntryBytes = 8;
constexpr std::size_t kFixedHeader = 10;

void put_u16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
void put_u32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
std::uint32_t get_u16(std::span<const std::uint8_t> in, std::size_t at) {
    return in[at] | static_cast<std::uint32_t>(in[at + 1]) << 8;
}
std::uint32_t get_u32(std::span<const std::uint8_t> in, std::size_t at) {
    return in[at] | static_cast<std::uint32_t>(in[at + 1]) << 8 | static_cast<std::uint32_t>(in[at + 2]) << 16 |
           static_cast<std::uint32_t>(in[at + 3]) << 24;
}
}  // namespace

struct GzipBlockDeflater::State {
    z_stream stream{};
    bool ready = false;
};

GzipBlockDeflater::GzipBlockDeflater(int level) : state_(std::make_unique<State>()) {
    // Window bits of -15 mean raw deflate with a 32 KiB window and no zlib wrapper, as the gzip
    // header and trailer are made separately.
    state_->ready = deflateInit2(&state_->stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

GzipBlockDeflater::~GzipBlockDeflater() {
    if (state_->ready) deflateEnd(&state_->stream);
}

bool GzipBlockDeflater::deflate(std::span<const std::uint8_t> text, bool last, std::vector<std::uint8_t>& out) {
    if (!state_->ready || text.size() > UINT32_MAX) return false;
    z_stream& s = state_->stream;
    // The reset forgets the text of the block before, so this block holds no references into it
    // and can be inflated alone.
    if (deflateReset(&s) != Z_OK) return false;
    // The bound holds the whole block, so one call ends it. A buffer kept from an earlier block
    // is grown only when it is too small, so its pages are not written twice.
    const std::size_t bound = deflateBound(&s, static_cast<uLong>(text.size())) + 16;
    if (out.capacity() < bound) out.reserve(bound);
    out.resize(out.capacity());
    s.next_in = const_cast<Bytef*>(text.data());
    s.avail_in = static_cast<uInt>(text.size());
    s.next_out = out.data();
    // The bound, not the vector's larger size: the length below is worked out from it.
    s.avail_out = static_cast<uInt>(bound);
    const int rc = ::deflate(&s, last ? Z_FINISH : Z_FULL_FLUSH);
    // Z_STREAM_END proves that a last block is complete. A full flush has no such code and returns
    // Z_OK even when the output ran out, so its proof is that all input was taken and room was
    // left.
    if (last ? rc != Z_STREAM_END : (rc != Z_OK || s.avail_in != 0 || s.avail_out == 0)) return false;
    out.resize(bound - s.avail_out);
    return true;
}

struct GzipBlockInflater::State {
    libdeflate_decompressor* decompressor = nullptr;
};

GzipBlockInflater::GzipBlockInflater() : state_(std::make_unique<State>()) {
    state_->decompressor = libdeflate_alloc_decompressor();
}

GzipBlockInflater::~GzipBlockInflater() {
    if (state_->decompressor) libdeflate_free_decompressor(state_->decompressor);
}

bool GzipBlockInflater::inflate(std::vector<std::uint8_t>& compressed, bool last, std::size_t text_bytes,
                                InflatedText& out) {
    // Cleared first, so a failed call leaves an empty text and not the block before.
    out.size_ = 0;
    if (!state_->decompressor || compressed.size() > UINT32_MAX || text_bytes >= UINT32_MAX) return false;
    if (out.capacity_ < text_bytes || !out.data_) {
        // At least one byte, so an empty block also has a buffer to point to.
        const std::size_t capacity = std::max<std::size_t>(text_bytes, 1);
        out.data_.reset(new std::uint8_t[capacity]);
        out.capacity_ = capacity;
    }
    // A block before the last ends on a byte boundary after its full flush but holds no final
    // block; a final, empty block put after it makes it a whole stream for the inflater. Had the
    // block a final block of its own, the inflate would stop short of what was given.
    const std::size_t given = compressed.size();
    // From the lowest bit: 1 for final, 1 and 0 for fixed codes, then seven zeros for end of
    // block; ten bits, filled up to two bytes.
    if (!last) compressed.insert(compressed.end(), {0x03, 0x00});
    std::size_t read = 0;
    std::size_t written = 0;
    const libdeflate_result result = libdeflate_deflate_decompress_ex(
        state_->decompressor, compressed.data(), compressed.size(), out.data_.get(), text_bytes, &read, &written);
    const std::size_t whole = compressed.size();
    // Before the checks, so the caller gets its buffer back unchanged on failure too.
    compressed.resize(given);
    // Because `written` is asked for, libdeflate also reports success for a text shorter than
    // `text_bytes`; the sizes must be compared here.
    if (result != LIBDEFLATE_SUCCESS || read != whole || written != text_bytes) return false;
    out.size_ = written;
    return true;
}

std::uint32_t gzip_crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
    return libdeflate_crc32(crc, bytes.data(), bytes.size());
}

// The order matters: `first` covers the earlier bytes, and `second_length` counts text, not
// compressed bytes.
std::uint32_t gzip_crc32_joined(std::uint32_t first, std::uint32_t second, std::uint64_t second_length) {
    return static_cast<std::uint32_t>(crc32_combine64(first, second, static_cast<z_off64_t>(second_length)));
}

std::vector<std::uint8_t> gzip_block_header(std::size_t block_count, std::span<const GzipBlockEntry> blocks) {
    // Two blocks make 16 bytes of entries and a header of 10 + 2 + 4 + 16 = 32 bytes.
    const std::size_t data = block_count * kEntryBytes;
    std::vector<std::uint8_t> out(kFixedHeader + 2 + 4 + data, 0);
    // Fixed as the single-stream writer's header (mtime 0, OS 255), with an extra field.
    out[0] = 0x1F;
    out[1] = 0x8B;
    out[2] = 0x08;
    out[3] = kExtraFlag;
    out[9] = 0xFF;
    // The extra field's length includes the subfield's own 4-byte head. Both lengths are 16 bits
    // wide, so the count must stay within kMaxGzipBlocks: 8000 blocks give 64,004.
    put_u16(out, 10, static_cast<std::uint32_t>(4 + data));
    out[12] = kSubfieldId[0];
    out[13] = kSubfieldId[1];
    put_u16(out, 14, static_cast<std::uint32_t>(data));
    // Entries not given stay zero; those past `block_count` are left out, as the header has no
    // room for them.
    for (std::size_t i = 0; i < std::min(block_count, blocks.size()); ++i) {
        put_u32(out, 16 + i * kEntryBytes, blocks[i].compressed);
        put_u32(out, 20 + i * kEntryBytes, blocks[i].text);
    }
    return out;
}

std::array<std::uint8_t, 8> gzip_trailer(std::uint32_t crc, std::uint64_t length) {
    std::array<std::uint8_t, 8> out{};
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>(crc >> (8 * i));
        out[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));  // modulo 2^32 by design
    }
    return out;
}

bool gzip_trailer_matches(std::span<const std::uint8_t, 8> trailer, std::uint32_t crc, std::uint64_t length) {
    return get_u32(trailer, 0) == crc && get_u32(trailer, 4) == static_cast<std::uint32_t>(length);
}

std::optional<GzipBlockIndex> read_gzip_block_index(std::span<const std::uint8_t> head) {
    // Sixteen bytes reach to the end of the subfield's length, so the reads below stay inside
    // `head`.
    if (head.size() < kFixedHeader + 6 || head[0] != 0x1F || head[1] != 0x8B || head[2] != 0x08 ||
        head[3] != kExtraFlag)
        return std::nullopt;
    const std::size_t extra = get_u16(head, 10);
    const std::size_t data = get_u16(head, 14);
    // The subfield must fill the extra field exactly with whole entries: for two blocks, 20 and
    // 16. `head` may go on past the header but must hold all of it.
    if (head[12] != kSubfieldId[0] || head[13] != kSubfieldId[1] || extra != data + 4 || data == 0 ||
        data % kEntryBytes != 0 || head.size() < kFixedHeader + 2 + extra)
        return std::nullopt;
    GzipBlockIndex index;
    index.header_bytes = kFixedHeader + 2 + extra;
    for (std::size_t at = 16; at < 16 + data; at += kEntryBytes)
        index.blocks.push_back({get_u32(head, at), get_u32(head, at + 4)});
    return index;
}

}  // namespace qv::base
