#include "formats/qm/recording_writer.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <map>

#include "model/device_json_writer.h"
#include "base/json/json_writer.h"
#include "formats/qm/recording_document.h"
#include "base/gzip_blocks.h"
#include "base/gzip_member.h"
#include "formats/qm/block_member_writer.h"
#include "platform/parallel_tasks.h"
#include "formats/cache/history_block.h"
#include "platform/atomic_file.h"

namespace qv::formats::qm {

namespace {

constexpr int kCompressionLevel = 6;
// Text per compressed block: large enough that the blocks cost next to nothing in size, small
// enough that the batches in flight stay a few tens of MiB.
constexpr std::size_t kBlockText = std::size_t{1} << 20;
constexpr std::size_t kMostWriteThreads = 8;
constexpr std::size_t kWriteBlocksPerThread = 4;
// The text of the blocks of one batch at most: a long recording's blocks grow with it (the
// header lists at most kMaxGzipBlocks), so fewer of them are made at once.
constexpr std::size_t kBatchText = std::size_t{128} << 20;
using MakeBlockText = BlockMemberWriter::MakeText;

std::string json_string(std::string_view text) {
    std::string out;
    base::json::append_json_string(out, text);
    return out;
}

void append_optional_string(std::string& out, const std::optional<std::string>& value) {
    if (value) base::json::append_json_string(out, *value);
    else out += "null";
}

// A recorded column: its key as written ("key":) and the pin it reads.
struct Column {
    std::string quoted_key;
    std::size_t pin;
};

// One sample as the document lists it, after a comma unless it is the first.
void append_row(std::string& out, const model::HistorySample& s, const std::vector<Column>& sorted, bool first) {
    if (!first) out += ',';
    out += "{\"index\":";
    out += std::to_string(s.index);
    out += ",\"time_ms\":";
    out += format_time_ms(s.time_us);
    out += ",\"values\":{";
    for (std::size_t c = 0; c < sorted.size(); ++c) {
        if (c) out += ',';
        out += sorted[c].quoted_key;
        const std::uint8_t level = sorted[c].pin < s.levels.size() ? s.levels[sorted[c].pin] : 3;
        out += level == 0 ? "0" : level == 1 ? "1" : level == 2 ? "\"z\"" : "\"x\"";
    }
    out += '}';
    bool any_drive = false;
    for (const auto& col : sorted) {
        if (col.pin >= s.drives.size() || s.drives[col.pin] > 2) continue;
        out += any_drive ? "," : ",\"drives\":{";
        any_drive = true;
        out += col.quoted_key;
        const std::uint8_t d = s.drives[col.pin];
        out += d == 0 ? "0" : d == 1 ? "1" : "\"z\"";
    }
    if (any_drive) out += '}';
    out += '}';
}

// The rows of a save in order, wherever each block of them is kept: in memory, or in its cache
// block file, read when its turn comes and dropped once written.
class SavedRows {
public:
    explicit SavedRows(const RecordingWriteInput& input) : input_(input) {
        for (const auto& block : input.blocks) total_ += block.sample_count;
        total_ += input.tail.size();
    }
    std::uint64_t total() const { return total_; }

    // The next run of at most `wanted` rows (fewer at the end of a block), kept alive by the
    // returned holder; an error text when a block cannot be read or holds the wrong count.
    struct Run {
        model::SharedSamples holder;
        const model::HistorySample* rows = nullptr;
        std::size_t count = 0;
    };
    Result<Run, std::string> next(std::size_t wanted) {
        for (;;) {
            if (current_ && at_ < current_->size()) {
                Run run{current_, current_->data() + at_, std::min<std::size_t>(wanted, current_->size() - at_)};
                at_ += run.count;
                return run;
            }
            current_.reset();
            at_ = 0;
            if (block_ > input_.blocks.size()) return Run{};
            if (block_ == input_.blocks.size()) {
                ++block_;
                current_ = model::SharedSamples(&input_.tail, [](const std::vector<model::HistorySample>*) {});
                continue;
            }
            const model::CachedBlock& block = input_.blocks[block_++];
            if (block.samples) {
                if (block.samples->size() != block.sample_count) return err(std::string());
                current_ = block.samples;
                continue;
            }
            auto rows = std::make_shared<std::vector<model::HistorySample>>();
            if (auto read = cache::read_history_block(block.path, *rows); !read) return err(std::move(read.error()));
            if (rows->size() != block.sample_count) return err(block.path.string() + " has an invalid sample count");
            current_ = std::move(rows);
        }
    }

private:
    const RecordingWriteInput& input_;
    std::uint64_t total_ = 0;
    std::size_t block_ = 0;
    model::SharedSamples current_;
    std::size_t at_ = 0;
};

}  // namespace

std::string format_time_ms(std::uint64_t time_us) {
    const double ms = static_cast<double>(time_us) / 1000.0;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, ms, std::chars_format::fixed);
    std::string text(buf, r.ptr);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::vector<std::size_t> recorded_pin_indices(const model::JtagDevice& device, const std::vector<std::size_t>& pins_with_data) {
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < device.pins.size(); ++i) {
        const model::Pin& pin = device.pins[i];
        if (!model::direction_is_signal(pin.direction)) continue;
        if (pin.visible || std::binary_search(pins_with_data.begin(), pins_with_data.end(), i) ||
            std::find(pins_with_data.begin(), pins_with_data.end(), i) != pins_with_data.end())
            chosen.push_back(i);
    }
    return chosen;
}

Result<std::uint64_t, SaveError> write_recording(const RecordingWriteInput& input,
                                                   const std::function<void(std::uint8_t)>& progress) {
    auto report = [&](std::uint8_t p) {
        if (progress) progress(p);
    };
    report(1);
    const model::JtagDevice& device = input.device;
    const auto columns = recorded_pin_indices(device, input.pins_with_data);

    // Signals, and the sample keys in ascending byte order (each key once).
    std::string signals = "[";
    std::map<std::string, std::size_t> key_to_pin;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const model::Pin& pin = device.pins[columns[c]];
        const std::string label = pin.display_name();
        const std::string key = pin.id + "::" + label;
        key_to_pin.emplace(key, columns[c]);
        if (c) signals += ',';
        signals += "{\"key\":" + json_string(key) + ",\"label\":" + json_string(label) +
                   ",\"direction\":" + json_string(model::pin_direction_name(pin.direction)) +
                   ",\"device_id\":" + json_string(device.id) + ",\"device_name\":" + json_string(device.name) +
                   ",\"pin_id\":" + json_string(pin.id) + ",\"pin_name\":" + json_string(pin.name) +
                   ",\"pin_custom_name\":";
        append_optional_string(signals, pin.custom_name);
        signals += ",\"pin_number\":" + json_string(pin.number) + ",\"bsr_cell\":";
        signals += pin.bsr_cell ? std::to_string(*pin.bsr_cell) : "null";
        signals += ",\"bsr_function\":";
        append_optional_string(signals, pin.bsr_function);
        signals += '}';
    }
    signals += ']';
    std::vector<Column> sorted;
    for (const auto& [key, pin] : key_to_pin) sorted.push_back({json_string(key) + ":", pin});
    report(3);

    // Every early return drops the file, which removes its temporary.
    auto file = platform::AtomicFile::create(input.path, input.existing);
    if (!file) return err(SaveError{SaveErrorKind::CreateFailed, input.path.string(), file.error().text()});
    const auto fail = [](SaveErrorKind kind, std::string detail = {}, std::string cause = {}) {
        return err(SaveError{kind, std::move(detail), std::move(cause)});
    };
    // The system's reason of a failed write (a full disk, a file-size limit), when there is one.
    const auto write_reason = [&] {
        const platform::IoError error = file->write_error();
        return error.code != 0 ? error.text() : std::string();
    };
    const auto write_failed = [&] { return fail(SaveErrorKind::EncodeFailed, {}, write_reason()); };
    const auto stopped = [&] { return input.stop != nullptr && input.stop->load(); };
    if (!file->write(std::span<const std::uint8_t>(kRecordingMagic, 8))) return write_failed();

    std::string head = "{\"schema\":";
    head += json_string(kRecordingSchema);
    head += ",\"version\":" + std::to_string(kRecordingVersionWritten) + ",\"source\":" + json_string(input.source);
    head += ",\"device\":" + model::device_to_compact_json(device);
    if (!input.segments.empty()) {
        head += ",\"segments\":[";
        for (std::size_t i = 0; i < input.segments.size(); ++i) {
            const auto& s = input.segments[i];
            if (i) head += ',';
            head += "{\"start_us\":" + std::to_string(s.start_us) + ",\"end_us\":" + std::to_string(s.end_us);
            if (s.started_unix_ms) head += ",\"started_unix_ms\":" + std::to_string(*s.started_unix_ms);
            head += '}';
        }
        head += ']';
    }
    if (!input.markers_us.empty()) {
        head += ",\"markers_us\":[";
        for (std::size_t i = 0; i < input.markers_us.size(); ++i) {
            if (i) head += ',';
            head += std::to_string(input.markers_us[i]);
        }
        head += ']';
    }
    head += ",\"signals\":" + signals + ",\"samples\":[";

    SavedRows rows(input);
    const std::uint64_t total = rows.total();
    // Rows per block: about kBlockText of text each, and few enough blocks for the header's list.
    std::size_t row_estimate = 64;
    for (const auto& col : sorted) row_estimate += col.quoted_key.size() + 4;
    std::uint64_t per_block = std::max<std::size_t>(1, kBlockText / row_estimate);
    per_block = std::max<std::uint64_t>(per_block, (total + base::kMaxGzipBlocks - 2) / (base::kMaxGzipBlocks - 1));
    const auto append = [&](std::span<const std::uint8_t> bytes) { return file->write(bytes); };
    const auto row_progress = [&](std::uint64_t written) {
        const auto scaled = static_cast<std::uint64_t>(static_cast<unsigned __int128>(written) * 90 /
                                                       std::max<std::uint64_t>(total, 1));
        report(static_cast<std::uint8_t>(std::min<std::uint64_t>(scaled + 5, 95)));
    };

    if (total <= per_block) {
        // One block: one stream, as every recording was written before there were blocks.
        base::GzipMemberWriter gz(append, kCompressionLevel);
        std::string out = std::move(head);
        bool ok = gz.ok();
        std::uint64_t written = 0;
        const std::uint64_t stride = std::max<std::uint64_t>(1, (total + 99) / 100);
        for (;;) {
            if (stopped()) return fail(SaveErrorKind::Stopped);
            auto run = rows.next(static_cast<std::size_t>(per_block));
            if (!run) return fail(SaveErrorKind::EncodeFailed, {}, std::move(run.error()));
            if (run->count == 0) break;
            for (std::size_t i = 0; i < run->count; ++i) {
                append_row(out, run->rows[i], sorted, written == 0);
                ++written;
                if (written == total || written % stride == 0) row_progress(written);
            }
        }
        out += "]}";
        ok = ok && gz.write(out);
        if (!ok) return write_failed();
        report(97);
        if (!gz.finish()) return fail(SaveErrorKind::CompressionUnfinished, {}, write_reason());
    } else {
        // Blocks: the head, then the rows per_block at a time, the last one closing the document.
        const std::size_t block_count = static_cast<std::size_t>(1 + (total + per_block - 1) / per_block);
        const std::size_t threads = platform::parallel_threads(block_count, kMostWriteThreads);
        BlockMemberWriter writer(
            append, [&](std::uint64_t offset, std::span<const std::uint8_t> bytes) { return file->overwrite(offset, bytes); },
            8, block_count, kCompressionLevel, threads);
        if (!writer.begin()) return write_failed();
        // The runs of rows of each block of a batch, gathered in order on this thread.
        std::vector<std::vector<SavedRows::Run>> runs;
        std::uint64_t gathered = 0;
        // The longest block text made so far, first the estimate: the batches are sized by it.
        std::atomic<std::size_t> block_text{static_cast<std::size_t>(per_block) * row_estimate};
        const MakeBlockText make_text = [&](std::size_t block, std::string& text) {
            if (block == 0) {
                text = head;
                return true;
            }
            const auto& list = runs[block - writer.blocks_written()];
            std::uint64_t index = (block - 1) * per_block;
            text.reserve(block_text.load(std::memory_order_relaxed));
            for (const auto& run : list)
                for (std::size_t i = 0; i < run.count; ++i, ++index) append_row(text, run.rows[i], sorted, index == 0);
            if (block + 1 == block_count) text += "]}";
            std::size_t seen = block_text.load(std::memory_order_relaxed);
            while (text.size() > seen && !block_text.compare_exchange_weak(seen, text.size(), std::memory_order_relaxed)) {
            }
            return true;
        };
        while (writer.blocks_written() < block_count) {
            if (stopped()) return fail(SaveErrorKind::Stopped);
            const std::size_t first = writer.blocks_written();
            // The first batch is one block a thread, until a block's text has been measured.
            const std::size_t by_text = first <= 1 ? threads : std::max<std::size_t>(1, kBatchText / std::max<std::size_t>(block_text.load(), 1));
            const std::size_t count = std::min({block_count - first, threads * kWriteBlocksPerThread, by_text});
            runs.assign(count, {});
            for (std::size_t b = first; b < first + count; ++b) {
                if (b == 0) continue;
                std::uint64_t wanted = std::min<std::uint64_t>(per_block, total - (b - 1) * per_block);
                while (wanted > 0) {
                    auto run = rows.next(static_cast<std::size_t>(wanted));
                    if (!run) return fail(SaveErrorKind::EncodeFailed, {}, std::move(run.error()));
                    if (run->count == 0) return fail(SaveErrorKind::EncodeFailed);
                    wanted -= run->count;
                    gathered += run->count;
                    runs[b - first].push_back(std::move(*run));
                }
            }
            if (!writer.write_batch(count, make_text)) return write_failed();
            row_progress(gathered);
        }
        runs.clear();
        report(97);
        if (!writer.finish()) return fail(SaveErrorKind::CompressionUnfinished, {}, write_reason());
    }
    if (stopped()) return fail(SaveErrorKind::Stopped);
    if (auto committed = file->commit(); !committed)
        return err(placement_failure(SaveErrorKind::FinishFailed, input.path.string(), committed.error().code,
                                     committed.error().text()));
    report(100);
    std::error_code ec;
    const auto size = std::filesystem::file_size(input.path, ec);
    return ec ? std::uint64_t{0} : static_cast<std::uint64_t>(size);
}

Status<SaveError> write_recording_file(const std::filesystem::path& path, const model::LoadedWaveform& waveform) {
    RecordingWriteInput input;
    input.path = path;
    input.device = waveform.device;
    input.tail = waveform.samples;
    input.sample_count = waveform.samples.size();
    input.source = waveform.source;
    input.segments = waveform.segments;
    input.markers_us = waveform.markers_us;
    input.pins_with_data.assign(waveform.signal_pins.begin(), waveform.signal_pins.end());
    auto written = write_recording(input, {});
    if (!written) return err(std::move(written.error()));
    return ok_unit();
}

}  // namespace qv::formats::qm
