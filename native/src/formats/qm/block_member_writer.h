#pragma once
// Writes one gzip member of independent blocks (see base/gzip_blocks.h) a batch at a time: the
// texts of a batch are made and compressed on several threads, then written in order. The header
// goes first with room for the block list and is written again with it at the end.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/gzip_blocks.h"

namespace qv::formats::qm {

class BlockMemberWriter {
public:
    using Append = std::function<bool(std::span<const std::uint8_t>)>;
    using Overwrite = std::function<bool(std::uint64_t offset, std::span<const std::uint8_t>)>;
    // Makes the text of block `block` into `text` (emptied before); called on any thread, for
    // several blocks at once. False stops the member.
    using MakeText = std::function<bool(std::size_t block, std::string& text)>;

    // `offset`: where the header goes in the file. At most kMaxGzipBlocks blocks.
    BlockMemberWriter(Append append, Overwrite overwrite, std::uint64_t offset, std::size_t block_count, int level,
                      std::size_t threads);

    // A member whose length is not known before its end (a stream being converted): a plain
    // header without a list, read as one stream; `write_batch` is told which batch ends it.
    static BlockMemberWriter unlisted(Append append, int level, std::size_t threads);

    // Writes the header with room for the block list.
    bool begin();
    // Makes, compresses and writes the next `count` blocks; false when one could not be made,
    // compressed or written (`text_failed` then says whether making a text failed). `ends`
    // marks the last batch of an unlisted member.
    bool write_batch(std::size_t count, const MakeText& make_text, bool ends = false);
    // Appends a block compressed elsewhere (never the last) to an unlisted member: its raw
    // deflate, the CRC-32 and length of its text.
    bool write_compressed(std::span<const std::uint8_t> compressed, std::uint32_t crc, std::uint64_t text_length);
    // Writes the trailer and the header with the block list, once every block was written.
    bool finish();

    std::size_t blocks_written() const { return entries_.size(); }
    bool text_failed() const { return text_failed_; }

private:
    Append append_;
    Overwrite overwrite_;
    std::uint64_t offset_;
    std::size_t block_count_;
    int level_;
    std::size_t threads_;
    bool unlisted_ = false;
    bool ended_ = false;
    struct Slot {
        std::string text;
        std::vector<std::uint8_t> compressed;
        std::unique_ptr<base::GzipBlockDeflater> deflater;
        std::uint32_t crc = 0;
        bool made = false;
        bool ok = false;
    };
    std::vector<Slot> slots_;
    std::vector<base::GzipBlockEntry> entries_;
    std::uint32_t crc_ = 0;
    std::uint64_t length_ = 0;
    bool text_failed_ = false;
};

}  // namespace qv::formats::qm
