#include "formats/qm/block_member_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/gzip_blocks.h"
#include "formats/qm/block_limits.h"
#include "platform/parallel_tasks.h"
#include "platform/worker_thread.h"

namespace qv::formats::qm {

namespace {

// The fixed gzip header and its extra field's length; the extra field follows.
constexpr std::size_t kFixedHeader = 12;
constexpr std::uint8_t kExtraFlag = 0x04;
// A batch holds at most this much text (two are held: one handed out, one being made), so memory
// stays bounded whatever the file's size; a block larger than this is a batch by itself.
constexpr std::uint64_t kMostBatchText = std::uint64_t{2} << 20;
constexpr std::size_t kMostThreads = 8;
constexpr std::size_t kBlocksPerThread = 4;

using Error = base::GzipReadError;

Error corrupt() { return {Error::Kind::Corrupt, "corrupt deflate stream"}; }
Error truncated() { return {Error::Kind::Truncated, "unexpected end of file"}; }

}  // namespace

struct BlockMemberText::State {
    struct Block {
        std::vector<std::uint8_t> compressed;  // both kept between batches for their capacity
        base::InflatedText text;
        std::uint32_t crc = 0;
        bool ok = false;
    };
    // Blocks read and inflated together; the next batch is made on a worker while this one's
    // text is handed out.
    struct Batch {
        std::vector<Block> blocks;
        std::size_t count = 0;
        std::optional<Error> failed;  // the first block that could not be read or inflated
    };

    base::ByteSource source;
    bool try_blocks = true;
    bool started = false;
    std::optional<Error> failed;
    // Read as one stream: the header bytes already taken are given to it first.
    std::unique_ptr<base::GzipMemberReader> stream;
    std::vector<std::uint8_t> replay;
    std::size_t replayed = 0;
    // Read by blocks. While the worker makes `ahead`, only it reads the source and `next_block`.
    std::vector<base::GzipBlockEntry> blocks;
    std::size_t next_block = 0;
    Batch current;
    Batch ahead;
    platform::WorkerThread<int> maker;
    std::size_t slot = 0;    // the block of `current` being handed out
    std::size_t offset = 0;  // within its text
    std::uint32_t crc = 0;
    std::uint64_t length = 0;
    bool done = false;

    // Exactly `into.size()` bytes from the source; false at an early end.
    Result<bool, Error> read_exactly(std::span<std::uint8_t> into) {
        std::size_t held = 0;
        while (held < into.size()) {
            auto got = source(into.subspan(held));
            if (!got) return base::err(Error{Error::Kind::Source, got.error()});
            if (*got == 0) return false;
            held += *got;
        }
        return true;
    }

    Result<base::Unit, Error> start() {
        started = true;
        if (try_blocks) {
            std::vector<std::uint8_t> head(kFixedHeader);
            auto got = read_exactly(head);
            if (!got) return base::err(got.error());
            if (*got && (head[3] & kExtraFlag)) {
                const std::size_t extra = head[10] | static_cast<std::size_t>(head[11]) << 8;
                head.resize(kFixedHeader + extra);
                got = read_exactly(std::span(head).subspan(kFixedHeader));
                if (!got) return base::err(got.error());
                if (*got) {
                    if (auto index = base::read_gzip_block_index(head); index && index->header_bytes == head.size()) {
                        blocks = std::move(index->blocks);
                        make_batch(ahead);  // taken by the first read
                        return base::ok_unit();
                    }
                }
            }
            replay = std::move(head);  // not listed: the stream reads these first, short or not
        }
        stream = std::make_unique<base::GzipMemberReader>(
            [this](std::span<std::uint8_t> out) -> Result<std::size_t, std::string> {
                if (replayed < replay.size()) {
                    const std::size_t n = std::min(out.size(), replay.size() - replayed);
                    std::memcpy(out.data(), replay.data() + replayed, n);
                    replayed += n;
                    return n;
                }
                return source(out);
            },
            std::numeric_limits<std::uint64_t>::max());
        return base::ok_unit();
    }

    // Reads the next blocks, as many as the threads take and the batch's text allows, and
    // inflates and checksums them on several threads.
    void make_batch(Batch& batch) {
        const std::size_t threads = platform::parallel_threads(blocks.size() - next_block, kMostThreads);
        const std::size_t most = threads * kBlocksPerThread;
        if (batch.blocks.size() < most) batch.blocks.resize(most);
        batch.count = 0;
        batch.failed.reset();
        std::uint64_t text = 0;
        while (batch.count < most && next_block < blocks.size()) {
            const base::GzipBlockEntry& listed = blocks[next_block];
            if (listed.text > kMostBlockText || listed.compressed > kMostBlockCompressed) {
                batch.failed = corrupt();
                break;
            }
            if (batch.count > 0 && text + listed.text > kMostBatchText) break;
            Block& block = batch.blocks[batch.count];
            block.compressed.reserve(std::size_t{listed.compressed} + 2);  // room for what the inflater adds
            block.compressed.resize(listed.compressed);
            auto got = read_exactly(block.compressed);
            if (!got || !*got) {
                batch.failed = got ? truncated() : got.error();
                break;
            }
            text += listed.text;
            ++batch.count;
            ++next_block;
        }
        const std::size_t first = next_block - batch.count;
        platform::run_parallel(batch.count, std::min(threads, batch.count), [&](std::size_t i) {
            Block& block = batch.blocks[i];
            base::GzipBlockInflater inflater;
            block.ok = inflater.inflate(block.compressed, first + i + 1 == blocks.size(), blocks[first + i].text, block.text);
            if (block.ok) block.crc = base::gzip_crc32(block.text.bytes());
        });
        for (std::size_t i = 0; i < batch.count; ++i)
            if (!batch.blocks[i].ok) {
                batch.failed = corrupt();
                batch.count = i;
                break;
            }
    }

    // Starts making the batch after `current` on the worker, or makes it here when no worker
    // can be started.
    void make_ahead() {
        if (next_block == blocks.size()) return;
        maker = platform::WorkerThread<int>();
        const auto started_maker = maker.start(0, [this](int, const platform::WorkerFlags&) {
            make_batch(ahead);
            return 0;
        });
        if (!started_maker) make_batch(ahead);
    }

    // The batch after the one handed out, its text counted into the checksum; or the trailer
    // checked once there are no more blocks.
    Result<base::Unit, Error> next_batch() {
        if (current.failed) return base::err(*current.failed);
        if (maker.started()) (void)maker.join();
        if (ahead.count == 0 && !ahead.failed) return check_trailer();
        std::swap(current, ahead);
        ahead.count = 0;
        ahead.failed.reset();
        for (std::size_t i = 0; i < current.count; ++i) {
            crc = base::gzip_crc32_joined(crc, current.blocks[i].crc, current.blocks[i].text.size());
            length += current.blocks[i].text.size();
        }
        slot = offset = 0;
        make_ahead();
        return base::ok_unit();
    }

    Result<base::Unit, Error> check_trailer() {
        std::array<std::uint8_t, 8> trailer{};
        auto got = read_exactly(trailer);
        if (!got) return base::err(got.error());
        if (!*got) return base::err(truncated());
        if (!base::gzip_trailer_matches(trailer, crc, length))
            return base::err(Error{Error::Kind::Checksum, "corrupt gzip stream does not have a matching checksum"});
        done = true;
        return base::ok_unit();
    }

    Result<std::size_t, Error> read_blocks(std::span<std::uint8_t> out) {
        std::size_t placed = 0;
        while (placed < out.size() && !done) {
            if (slot == current.count) {
                if (placed > 0) break;  // what is at hand first; the failure or the end on the next read
                if (auto next = next_batch(); !next) return base::err(next.error());
                continue;
            }
            const auto text = current.blocks[slot].text.bytes();
            const std::size_t n = std::min(out.size() - placed, text.size() - offset);
            std::memcpy(out.data() + placed, text.data() + offset, n);
            placed += n;
            offset += n;
            if (offset == text.size()) {
                ++slot;
                offset = 0;
            }
        }
        return placed;
    }
};

BlockMemberText::BlockMemberText(base::ByteSource source, bool by_blocks) : state_(std::make_unique<State>()) {
    state_->source = std::move(source);
    state_->try_blocks = by_blocks;
}

BlockMemberText::~BlockMemberText() = default;

bool BlockMemberText::read_by_blocks() const { return state_->started && !state_->stream; }

Result<std::size_t, base::GzipReadError> BlockMemberText::read(std::span<std::uint8_t> out) {
    State& s = *state_;
    if (s.failed) return base::err(*s.failed);
    if (!s.started)
        if (auto started = s.start(); !started) return base::err(*(s.failed = started.error()));
    if (s.stream) return s.stream->read(out);
    auto got = s.read_blocks(out);
    if (!got) s.failed = got.error();
    return got;
}

}  // namespace qv::formats::qm
