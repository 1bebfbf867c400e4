#include "formats/qm/block_member_writer.h"

#include <atomic>
#include <memory>

#include "platform/parallel_tasks.h"

namespace qv::formats::qm {

BlockMemberWriter::BlockMemberWriter(Append append, Overwrite overwrite, std::uint64_t offset,
                                     std::size_t block_count, int level, std::size_t threads)
    : append_(std::move(append)), overwrite_(std::move(overwrite)), offset_(offset), block_count_(block_count),
      level_(level), threads_(threads) {}

bool BlockMemberWriter::begin() {
    if (block_count_ == 0 || block_count_ > base::kMaxGzipBlocks) return false;
    return append_(base::gzip_block_header(block_count_));
}

bool BlockMemberWriter::write_batch(std::size_t count, const MakeText& make_text) {
    const std::size_t first = entries_.size();
    if (count == 0 || first + count > block_count_) return false;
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
        if (slot.made && slot.text.size() < UINT32_MAX) {
            if (!slot.deflater) slot.deflater = std::make_unique<base::GzipBlockDeflater>(level_);
            slot.ok = slot.deflater->deflate(bytes, block + 1 == block_count_, slot.compressed);
            slot.crc = base::gzip_crc32(bytes);
        }
        if (!slot.ok) stop.store(true);
    });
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
    if (entries_.size() == block_count_) slots_.clear();
    return true;
}

bool BlockMemberWriter::finish() {
    if (entries_.size() != block_count_) return false;
    if (!append_(base::gzip_trailer(crc_, length_))) return false;
    return overwrite_(offset_, base::gzip_block_header(block_count_, entries_));
}

}  // namespace qv::formats::qm
