/*
 * Gathers what a save needs from the live capture, then writes it on the save thread. The snapshot
 * pairs the samples still in memory with the list of blocks already on disk, and holds the
 * directory so those files stay while the worker reads them. The worker moves all this into the
 * writer's input, forwards progress and ends with one Done message, whether or not the write
 * succeeded.
 */
#include "recording/save_job.h"

#include "formats/qm/recording_writer.h"
#include "base/saturating.h"

namespace qv::recording {

Result<HistorySaveSnapshot, formats::SaveError> take_history_snapshot(capture::WaveformHistory& history) {
    using formats::SaveError;
    // A history that has lost its beginning is refused outright rather than saved in part.
    if (!history.history_complete()) return err(SaveError{formats::SaveErrorKind::HistoryRolledOver, {}, {}});
    HistorySaveSnapshot snapshot;
    snapshot.memory_samples.assign(history.memory_samples().begin(), history.memory_samples().end());
    // Has to come before the block list is read, or a block still with the cache writer could be
    // missing from it.
    if (auto e = history.flush_cache()) return err(SaveError{formats::SaveErrorKind::CacheFlushFailed, e->message, {}});
    snapshot.cache_directory = history.cache_writer().cache_directory;
    snapshot.cached_blocks = history.cache_writer().cached_blocks;
    std::uint64_t in_blocks = 0;
    // Saturating sums stop at the largest value instead of wrapping. Blocks of 1000 and 500
    // samples with 20 in memory give 1520.
    for (const auto& b : snapshot.cached_blocks) in_blocks = base::sat_add(in_blocks, b.sample_count);
    snapshot.total_samples = base::sat_add(in_blocks, snapshot.memory_samples.size());
    return snapshot;
}

std::vector<std::size_t> hidden_pins_with_data(const model::JtagDevice& device, const capture::WaveformHistory& history) {
    std::vector<std::size_t> out;
    // The index `i` serves both the pin list and the history's change lists, so the two must share
    // one order.
    for (std::size_t i = 0; i < device.pins.size(); ++i)
        if (!device.pins[i].visible && history.has_changes(i))
            out.push_back(i);
    return out;
}

std::vector<std::uint64_t> set_marker_times(const capture::WaveformViewState& view) {
    std::vector<std::uint64_t> out;
    // Unset markers leave no gap: with A and C set the result has two entries, and C comes second.
    for (const std::size_t slot : {capture::kMarkerA, capture::kMarkerB, capture::kMarkerC})
        if (view.time_slots[slot]) out.push_back(*view.time_slots[slot]);
    return out;
}

void send_save_progress(platform::Sender<RecordingSaveMessage>& sender, const RepaintRequest& repaint, std::uint8_t percent) {
    (void)sender.send(RecordingSaveMessage{RecordingSaveMessage::Kind::Progress, percent, std::nullopt});
    if (repaint) repaint();
}

void write_recording_file(RecordingSaveJob job) {
    formats::qm::RecordingWriteInput input;
    input.path = job.path;
    input.device = std::move(job.device);
    // Only the blocks and samples leave `job.history`; the directory reference stays in the job
    // and keeps the block files until the write is over.
    input.blocks = std::move(job.history.cached_blocks);
    input.tail = std::move(job.history.memory_samples);
    input.sample_count = job.total_samples;
    input.source = std::move(job.source);
    input.segments = std::move(job.segments);
    input.markers_us = std::move(job.markers_us);
    input.pins_with_data = std::move(job.hidden_pins_with_data);
    input.existing = job.existing;
    // A plain pointer, null when no flag was given; `job` owns the flag and outlives the write.
    input.stop = job.stop.get();
    auto result = formats::qm::write_recording(input, [&](std::uint8_t p) { send_save_progress(job.sender, job.repaint, p); });
    RecordingSaveMessage done{RecordingSaveMessage::Kind::Done, 0,
                              RecordingSaveDone{job.path, std::move(result), job.total_samples}};
    (void)job.sender.send(std::move(done));
    // Asked for after the send, so the repainted frame can already find the Done message.
    if (job.repaint) job.repaint();
    // Releasing the job drops the cache-directory reference and the sender.
}

}  // namespace qv::recording
