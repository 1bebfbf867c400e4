#include "formats/qm/block_recording_load.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/gzip_blocks.h"
#include "base/saturating.h"
#include "formats/qm/raw_sample_text.h"
#include "formats/qm/recording_reader.h"
#include "formats/qm/block_limits.h"
#include "platform/parallel_tasks.h"

namespace qv::formats::qm {

namespace {

constexpr std::string_view kSamplesOpen = "\"samples\":[";
// The fixed header, its extra field's length and the longest extra field.
constexpr std::size_t kMostHeaderBytes = 10 + 2 + 65535;
constexpr std::size_t kMostReadThreads = 8;
constexpr std::size_t kReadBlocksPerThread = 4;

// What the rows of one block came to.
struct BlockRows {
    std::vector<std::uint8_t> compressed;  // both kept between batches for their capacity
    base::InflatedText text;
    std::vector<model::HistorySample> rows;
    std::uint64_t drive_rows = 0;
    std::uint64_t parse_levels = 0;  // one per signal for each level map read
    std::uint32_t crc = 0;
    bool ok = false;
    bool done = false;  // under the taking lock
};

// The rows of one block's text in the writer's form: "{...}" or ",{...}" after one another,
// the last block closing the list and the document. False for anything else, or for rows that
// cost more levels than the text could earn (left to the stream, which refuses them itself).
bool parse_rows(std::string_view text, bool first_block, bool last_block, const SignalKeyIndex& index,
                const RecordingLayout& layout, std::uint64_t levels_per_byte, BlockRows& out) {
    const std::uint64_t earned = base::sat_mul(levels_per_byte, text.size());
    if (last_block) {
        if (!text.ends_with("]}")) return false;
        text.remove_suffix(2);
    }
    const std::size_t signal_count = layout.signal_pins.size();
    const std::uint64_t pin_count = layout.device.pins.size();
    RecordingSample sample;
    SampleKeyOrder order;
    std::size_t at = 0;
    bool comma = !first_block;
    while (at < text.size()) {
        if (comma) {
            if (text[at] != ',') return false;
            ++at;
        }
        comma = true;
        const auto extent = read_raw_sample(text.substr(at), index, signal_count, sample, order);
        if (!extent) return false;
        at += extent->length;
        out.parse_levels += extent->has_drives ? 2 * signal_count : signal_count;
        if (!build_loaded_row(sample, layout, out.rows.emplace_back())) return false;
        if (sample.drives.entries > 0) ++out.drive_rows;
        const std::uint64_t held = base::sat_mul(out.rows.size() + out.drive_rows, pin_count);
        if (base::sat_add(held, out.parse_levels) > earned) return false;
    }
    return at == text.size();
}

}  // namespace

bool lists_blocks(std::span<const std::uint8_t> head) { return head.size() >= 16 && head[3] == 0x04 && head[12] == 'Q' && head[13] == 'B'; }

std::optional<WaveformRecording> read_block_recording(const MemberBytes& member, DenseLevelBudget& budget,
                                                      LoadedRowBuilder& rows, const RecordingLoadLimits& limits,
                                                      LoadProgress& progress) {
    std::vector<std::uint8_t> header(static_cast<std::size_t>(std::min<std::uint64_t>(member.size, kMostHeaderBytes)));
    if (!member.read_at(0, header)) return std::nullopt;
    const auto index = base::read_gzip_block_index(header);
    header = {};
    if (!index || index->blocks.size() < 2) return std::nullopt;
    const auto& blocks = index->blocks;
    std::vector<std::uint64_t> offsets;
    std::uint64_t end = index->header_bytes;
    for (const auto& block : blocks) {
        if (block.text > kMostBlockText || block.compressed > kMostBlockCompressed) return std::nullopt;
        offsets.push_back(end);
        end += block.compressed;
    }
    if (end + 8 != member.size) return std::nullopt;
    std::array<std::uint8_t, 8> trailer{};
    if (!member.read_at(end, trailer)) return std::nullopt;
    const auto read_compressed = [&](std::size_t b, std::vector<std::uint8_t>& into) {
        into.reserve(blocks[b].compressed + std::size_t{2});  // room for what the inflater adds
        into.resize(blocks[b].compressed);
        return member.read_at(offsets[b], into);
    };

    // The head: everything up to the samples, read as a document of no samples.
    base::InflatedText head_text;
    {
        std::vector<std::uint8_t> head_compressed;
        base::GzipBlockInflater inflater;
        if (!read_compressed(0, head_compressed) ||
            !inflater.inflate(head_compressed, false, blocks[0].text, head_text))
            return std::nullopt;
    }
    std::string document(head_text.bytes().begin(), head_text.bytes().end());
    if (!std::string_view(document).ends_with(kSamplesOpen)) return std::nullopt;
    document += "]}";
    std::size_t read_at = 0;
    const base::json::ByteChunkSource source = [&](std::span<char> out) -> Result<std::size_t, std::string> {
        const std::size_t n = std::min(out.size(), document.size() - read_at);
        std::copy_n(document.data() + read_at, n, out.data());
        read_at += n;
        return n;
    };
    auto head = read_recording_document(source, &budget, &rows);
    if (!head || budget.exceeded() || !rows.layout() || !head->samples.empty()) return std::nullopt;
    std::uint32_t crc = base::gzip_crc32(head_text.bytes());
    std::uint64_t length = head_text.size();
    std::uint64_t decoded = head_text.size();
    document = {};
    head_text = {};

    SignalKeyIndex keys;
    for (std::uint32_t i = 0; i < head->signals.size(); ++i) keys[head->signals[i].key].push_back(i);
    const RecordingLayout& layout = *rows.layout();
    const std::size_t threads = platform::parallel_threads(blocks.size() - 1, kMostReadThreads);
    std::vector<BlockRows> slots(std::min(blocks.size() - 1, threads * kReadBlocksPerThread));
    for (std::size_t first = 1; first < blocks.size();) {
        const std::size_t count = std::min(slots.size(), blocks.size() - first);
        // The text of a batch is held to what the load may read with the levels it holds, as the
        // stream's is (the base alone covers a batch of the writer's): a list that claims more
        // is left to the stream, to refuse.
        std::uint64_t listed = decoded;
        for (std::size_t b = first; b < first + count; ++b) listed += blocks[b].text;
        if (listed > limits.decompressed_allowance(budget.taken() + rows.reserved_levels())) return std::nullopt;
        // Each block is taken into the load, in order, by whichever worker finds it next in
        // line done, so the taking runs beside the other blocks' inflating and parsing.
        std::mutex taking;
        std::size_t next_taken = 0;
        std::atomic<bool> failed{false};
        const auto take = [&](BlockRows& slot) {
            if (!slot.ok) return false;
            crc = base::gzip_crc32_joined(crc, slot.crc, slot.text.size());
            length += slot.text.size();
            decoded += slot.text.size();
            budget.count_text(slot.text.size());
            if (!budget.take(slot.parse_levels)) return false;
            rows.add_built(std::move(slot.rows), slot.drive_rows);
            slot.rows = {};
            return budget.fits(rows.reserved_levels()) &&
                   decoded <= limits.decompressed_allowance(budget.taken() + rows.reserved_levels());
        };
        platform::run_parallel(count, threads, [&](std::size_t i) {
            const std::size_t b = first + i;
            BlockRows& slot = slots[i];
            slot.rows.clear();
            slot.drive_rows = slot.parse_levels = 0;
            slot.ok = false;
            if (!failed.load()) {
                base::GzipBlockInflater inflater;
                if (read_compressed(b, slot.compressed) &&
                    inflater.inflate(slot.compressed, b + 1 == blocks.size(), blocks[b].text, slot.text)) {
                    slot.crc = base::gzip_crc32(slot.text.bytes());
                    const std::string_view text(reinterpret_cast<const char*>(slot.text.bytes().data()),
                                                slot.text.size());
                    slot.ok = parse_rows(text, b == 1, b + 1 == blocks.size(), keys, layout,
                                         limits.dense_levels_per_text_byte, slot);
                }
            }
            const std::lock_guard lock(taking);
            slot.done = true;
            while (next_taken < count && slots[next_taken].done && !failed.load()) {
                if (!take(slots[next_taken])) failed.store(true);
                ++next_taken;
            }
        });
        if (failed.load() || next_taken != count) return std::nullopt;
        for (std::size_t i = 0; i < count; ++i) slots[i].done = false;
        first += count;
        progress.report(static_cast<std::uint8_t>(2 + 60 * first / blocks.size()));
    }
    if (!base::gzip_trailer_matches(trailer, crc, length)) return std::nullopt;
    return std::move(head.value());
}

}  // namespace qv::formats::qm
