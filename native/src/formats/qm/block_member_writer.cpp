/*
 * Builds one gzip member out of separately deflated blocks. Calls go begin, then write_batch until
 * the blocks are done, then finish. Each batch is made and compressed in parallel into slots, then
 * appended in block order by the calling thread, which joins the block checksums into one CRC-32
 * and length for the trailer. A listed member also records the sizes of its blocks, and finish
 * writes them over the header that begin put down.
 */
#include "formats/qm/block_member_writer.h"

#include <atomic>
#include <memory>

#include "platform/parallel_tasks.h"

namespace qv::formats::qm {

BlockMemberWriter::BlockMemberWriter(Append append, Overwrite overwrite, std::uint64_t offset,
                                     std::size_t block_count, int level, std::size_t threads)
    : append_(std::move(append)), overwrite_(std::move(overwrite)), offset_(offset), block_count_(block_count),
      level_(level), threads_(threads) {}

BlockMemberWriter BlockMemberWriter::unlisted(Append append, int level, std::size_t threads) {
    BlockMemberWriter writer(std::move(append), {}, 0, 0, level, threads);
    writer.unlisted_ = true;
    return writer;
}

bool BlockMemberWriter::begin() {
    // The header a single stream has: no extra field.
    static constexpr std::uint8_t kPlainHeader[10] = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF};
    if (unlisted_) return append_(kPlainHeader);
    if (block_count_ == 0 || block_count_ > base::kMaxGzipBlocks) return false;
    return append_(base::gzip_block_header(block_count_));
}

bool BlockMemberWriter::write_batch(std::size_t count, const MakeText& make_text, bool ends) {
    const std::size_t first = entries_.size();
    if (count == 0 || (!unlisted_ && first + count > block_count_) || ended_) return false;
    // Index of the block deflated as the member's last. With 8 blocks written, an unlisted batch
    // of 4 that ends the member gives 11; without `ends`, SIZE_MAX matches no block.
    const std::size_t last_block = unlisted_ ? (ends ? first + count - 1 : SIZE_MAX) : block_count_ - 1;
    // Each place of a batch keeps its buffers and its zlib stream for the next batch: making
    // and dropping them for every block costs the threads more in page faults than they gain.
    if (slots_.size() < count) slots_.resize(count);
    std::atomic<bool> stop{false};
    platform::run_parallel(count, threads_, [&](std::size_t i) {
        Slot& slot = slots_[i];
        slot.made = slot.ok = false;
        if (stop.load()) return;
        const std::size_t block = first + i;
        slot.text.clear();
        slot.made = make_text(block, slot.text);
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(slot.text.data()), slot.text.size());
        // The block list holds sizes in 32 bits, so a text that reaches UINT32_MAX fails the
        // batch.
        if (slot.made && slot.text.size() < UINT32_MAX) {
            if (!slot.deflater) slot.deflater = std::make_unique<base::GzipBlockDeflater>(level_);
            slot.ok = slot.deflater->deflate(bytes, block == last_block, slot.compressed);
            slot.crc = base::gzip_crc32(bytes);
        }
        if (!slot.ok) stop.store(true);
    });
    // Joining checksums depends on order, so this loop runs in block order whichever thread
    // finished first. On a failure, the blocks before it have already been appended.
    for (std::size_t i = 0; i < count; ++i) {
        Slot& slot = slots_[i];
        if (!slot.ok || slot.compressed.size() >= UINT32_MAX) {
            text_failed_ = !slot.made;
            return false;
        }
        if (!append_(slot.compressed)) return false;
        crc_ = base::gzip_crc32_joined(crc_, slot.crc, slot.text.size());
        length_ += slot.text.size();
        entries_.push_back({static_cast<std::uint32_t>(slot.compressed.size()), static_cast<std::uint32_t>(slot.text.size())});
    }
    ended_ = unlisted_ && ends;
    // An unlisted member has a `block_count_` of 0 and at least one entry here, so only `ended_`
    // frees its slots.
    if (entries_.size() == block_count_ || ended_) slots_.clear();
    return true;
}

bool BlockMemberWriter::write_compressed(std::span<const std::uint8_t> compressed, std::uint32_t crc,
                                         std::uint64_t text_length) {
    // Refused after the ending batch, since nothing but the trailer may follow the last block.
    if (!unlisted_ || ended_ || !append_(compressed)) return false;
    // No entry is added, so `blocks_written` and the block numbers given to `make_text` pass over
    // this block.
    crc_ = base::gzip_crc32_joined(crc_, crc, text_length);
    length_ += text_length;
    return true;
}

bool BlockMemberWriter::finish() {
    if (unlisted_) return ended_ && append_(base::gzip_trailer(crc_, length_));
    if (entries_.size() != block_count_) return false;
    if (!append_(base::gzip_trailer(crc_, length_))) return false;
    return overwrite_(offset_, base::gzip_block_header(block_count_, entries_));
}

}  // namespace qv::formats::qm
