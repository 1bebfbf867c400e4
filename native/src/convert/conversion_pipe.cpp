#include "convert/conversion_pipe.h"

#include "convert/conversion_rules.h"
#include "convert/conversion_source.h"
#include "convert/converted_file_writer.h"
#include "platform/worker_thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <variant>

namespace qv::convert {
namespace {

struct SourceEnd {
    Converted<ConversionSummary> result;
};
using QueueItem = std::variant<ConversionHeader, ConversionChunk, SourceEnd>;

std::size_t chunk_bytes(const ConversionChunk& chunk) {
    std::size_t bytes = chunk.samples.size() * sizeof(ConvertedSample);
    for (const auto& sample : chunk.samples) bytes += sample.states.capacity();
    for (const auto& carried : chunk.carried)
        bytes += sizeof(carried) + (carried.drives ? carried.drives->capacity() : 0) + (carried.index ? carried.index->capacity() : 0);
    return bytes;
}

// Between the two threads: the reader waits while the queue is full, the writer while it is
// empty. One chunk is always let in, however large, so a wide sample never waits forever.
class ChunkQueue {
public:
    void push(QueueItem item) {
        const std::size_t bytes = std::holds_alternative<ConversionChunk>(item) ? chunk_bytes(std::get<ConversionChunk>(item)) : 0;
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return items_.empty() || held_ + bytes <= kQueueBytes; });
        held_ += bytes;
        items_.emplace_back(bytes, std::move(item));
        changed_.notify_all();
    }
    QueueItem pop() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !items_.empty(); });
        auto [bytes, item] = std::move(items_.front());
        items_.pop_front();
        held_ -= bytes;
        changed_.notify_all();
        return std::move(item);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<std::size_t, QueueItem>> items_;
    std::size_t held_ = 0;
};

class QueueSink final : public ConversionSink {
public:
    explicit QueueSink(ChunkQueue& queue) : queue_(queue) {}
    Converted<base::Unit> header(const ConversionHeader& header) override {
        queue_.push(header);
        return base::ok_unit();
    }
    Converted<base::Unit> chunk(ConversionChunk& chunk) override {
        ConversionChunk moved;
        moved.samples = std::move(chunk.samples);
        moved.carried = std::move(chunk.carried);
        chunk.samples.clear();
        chunk.carried.clear();
        queue_.push(std::move(moved));
        return base::ok_unit();
    }

private:
    ChunkQueue& queue_;
};

// The reader's whole run: the checked stream into the queue, then its end.
Converted<ConversionSummary> read_into(const ConversionRequest& request, ChunkQueue& queue) {
    QueueSink sink(queue);
    CheckedSink checked(&sink);
    // A source's scratch file goes where the target goes, which must take files anyway.
    const std::filesystem::path folder = request.target.parent_path();
    // Only a native target carries a native source's per-sample members.
    const bool native_target = request.format == ConversionFormat::NativeRecording || request.format == ConversionFormat::LegacyRecording;
    const NativeMembers members = native_target ? NativeMembers::Kept : NativeMembers::Dropped;
    if (auto read = read_conversion_stream(request.source, request.vcd_name_filter, checked, folder.empty() ? "." : folder,
                                           request.stop, members);
        !read)
        return base::err(std::move(read.error()));
    if (auto finished = checked.finish(); !finished) return base::err(std::move(finished.error()));
    return checked.take_summary();
}

struct ReaderJob {
    const ConversionRequest* request;
    ChunkQueue* queue;
};

// The same signals, count and times as the read that was shown, from the same file version.
bool source_as_read(const ConversionRequest& request, const ConversionSummary* now) {
    if (request.expected_stamp && platform::file_stamp(request.source) != request.expected_stamp) return false;
    if (!request.expected || !now) return true;
    const ConversionSummary& was = *request.expected;
    return now->header.signals == was.header.signals && now->samples == was.samples && now->first_fs == was.first_fs &&
           now->last_fs == was.last_fs && now->vcd_unit_fs == was.vcd_unit_fs;
}

}  // namespace

Converted<ConversionSummary> convert_file(const ConversionRequest& request) {
    if (!source_as_read(request, nullptr)) return fail(kSourceChangedText);
    std::optional<u128> unit = request.vcd_unit_fs;
    // A VCD names its unit before its first time: unless the source has every time at hand before
    // its first chunk (a native recording), a pass over it finds the coarsest.
    const auto source_format = conversion_format_from_path(request.source);
    const bool source_knows_unit = source_format && (*source_format == ConversionFormat::NativeRecording ||
                                                     *source_format == ConversionFormat::LegacyRecording);
    if (request.format == ConversionFormat::Vcd && !unit && !source_knows_unit) {
        if (auto fresh = check_new_target(request.target); !fresh) return base::err(std::move(fresh.error()));
        auto summary = read_conversion_summary(request.source, request.vcd_name_filter, request.stop);
        if (!summary) return base::err(std::move(summary.error()));
        unit = summary->vcd_unit_fs;
    }
    auto target = ConversionTarget::create(request.target, request.format, unit);
    if (!target) return base::err(std::move(target.error()));

    ChunkQueue queue;
    const auto run_reader = [](ReaderJob job, const platform::WorkerFlags&) {
        auto result = read_into(*job.request, *job.queue);
        job.queue->push(SourceEnd{std::move(result)});
        return 0;
    };
    platform::WorkerThread<int> reader;
    if (auto started = reader.start(ReaderJob{&request, &queue}, run_reader); !started) {
        return base::err(ConversionError("Unable to start the conversion").with_cause(started.error().reason));
    }

    // The source's refusal wins over the writer's: a writer that fails goes on draining the
    // queue to learn whether the source was malformed.
    std::optional<ConversionError> written_error;
    for (;;) {
        QueueItem item = queue.pop();
        if (auto* end = std::get_if<SourceEnd>(&item)) {
            (void)reader.join();
            if (!end->result) return base::err(std::move(end->result.error()));
            if (written_error) return base::err(std::move(*written_error));
            // Checked before the target takes its name: a refused source leaves no file.
            if (!source_as_read(request, &*end->result)) return fail(kSourceChangedText);
            if (auto committed = target->commit(); !committed) return base::err(std::move(committed.error()));
            return std::move(end->result);
        }
        if (written_error) continue;
        Converted<base::Unit> written = base::ok_unit();
        if (auto* header = std::get_if<ConversionHeader>(&item)) written = target->writer().header(*header);
        else written = target->writer().chunk(std::get<ConversionChunk>(item));
        if (!written) written_error = target->explain(std::move(written.error()));
    }
}

}  // namespace qv::convert
