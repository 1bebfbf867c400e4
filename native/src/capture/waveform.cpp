/*
 * Joins a capture store, a view and a software trigger into one waveform. Live scans are decoded
 * first, and both live paths then meet in take_decoded, which puts times on the store's timeline,
 * tests the trigger, stores the batch and moves the window. Recordings bypass the trigger: the
 * store replaces its contents, then show_loaded places markers and window on the same zero-based
 * timeline.
 */
#include "capture/waveform.h"

#include "base/saturating.h"
#include "capture/scan_decode.h"

#include <algorithm>

namespace qv::capture {
namespace {

model::LogicState level_state(std::uint8_t level) {
    switch (level) {
        case model::kLevelLow: return model::LogicState::Low;
        case model::kLevelHigh: return model::LogicState::High;
        case model::kLevelZ: return model::LogicState::Z;
        default: return model::LogicState::X;
    }
}

std::optional<model::LogicState> drive_state(std::uint8_t drive) {
    // A code above Z means there is no drive to show, so it gives an empty value where level_state
    // would give X.
    if (drive > model::kLevelZ) return std::nullopt;
    return level_state(drive);
}

// Live pin states from the newest kept scan.
void show_newest_levels(model::JtagDevice& device, std::span<const std::size_t> decode_pins,
                        const model::HistorySample& newest) {
    for (std::size_t i = 0; i < decode_pins.size() && i < newest.levels.size(); ++i) {
        const std::size_t pin = decode_pins[i];
        if (pin >= device.pins.size()) continue;
        device.pins[pin].value = level_state(newest.levels[i]);
        device.pins[pin].drive = newest.drives.empty() ? std::nullopt : drive_state(newest.drives[i]);
    }
}

}  // namespace

Waveform::Waveform() = default;

Waveform::Waveform(model::JtagDevice own_device) : own_device_(std::move(own_device)) {}

std::optional<TriggerHit> Waveform::take_scans(std::vector<backends::ScanRecord>& scans, model::JtagDevice& device,
                                               ScanIntake intake) {
    const DecodeTable table = build_decode_table(device, intake.decode_pins);
    retain_and_decode_scans(scans, intake.retention_last_us, intake.sample_interval_us, table, intake.kept,
                            history_->spare_samples(), intake_changes_);
    scans.clear();
    // When retention keeps none of the frame's scans, the pin values, trigger, store and window
    // stay as they were.
    if (intake.kept.empty()) return std::nullopt;
    // This has to precede take_decoded, which moves the samples into the store and leaves the
    // buffer empty.
    show_newest_levels(device, intake.decode_pins, intake.kept.back());
    return take_decoded(intake.kept, &intake_changes_);
}

std::optional<TriggerHit> Waveform::take_samples(std::vector<model::HistorySample>& batch) {
    // Without a change list the store finds the differing pins by comparing neighbouring samples
    // itself.
    return take_decoded(batch, nullptr);
}

std::optional<TriggerHit> Waveform::take_decoded(std::vector<model::HistorySample>& batch, const SampleChanges* changes) {
    if (batch.empty()) return std::nullopt;
    WaveformHistory& store = *history_;
    store.map_to_timeline(batch);
    // The trigger runs between mapping and storing: earlier the hit would carry a raw time, later
    // the batch would be empty.
    const std::optional<TriggerHit> hit = evaluate_software_trigger(view_.trigger, batch);
    store.take_batch(batch, changes);

    const double newest_us = store.last_time_us() ? static_cast<double>(*store.last_time_us()) : 0.0;
    // At 100 us per division, a newest sample at 2500 puts the start at 1500; one at 400 keeps it
    // at 0.
    if (view_.follow_tail) view_.view_start_us = std::max(newest_us - 10.0 * view_.micros_per_div, 0.0);
    // Applied last so the hit overrides the tail position. It also turns following off, so later
    // batches leave the window where it is.
    if (hit) apply_trigger_view(view_, store.last_time_us(), hit->time_us);
    return hit;
}

std::uint64_t Waveform::begin_capture(const std::vector<std::size_t>& pins) {
    // Asked before the store begins the capture, because that call may clear the samples the
    // answer depends on.
    if (!history_->keeps_samples_on_capture()) view_.forget_window();
    // Forgetting the level keeps the last scan of one capture and the first of the next from
    // forming an edge.
    view_.trigger.last_level.reset();
    view_.trigger.fired_time_us.reset();
    // The gap is half a division, held between 100 us and one second: 1000 us per division gives
    // 500 us. It matters only when earlier samples are kept.
    return history_->begin_capture(pins, preserved_capture_gap_us(view_.micros_per_div));
}

void Waveform::load_recording(std::vector<model::HistorySample> samples, const std::vector<std::size_t>& pins,
                              std::vector<model::CaptureSegment> segments, const std::vector<std::uint64_t>& markers_us) {
    // The first raw time is read before the samples are moved away; show_loaded needs it to shift
    // the markers as the store shifts the rows.
    const std::optional<std::uint64_t> t0 = samples.empty() ? std::nullopt : std::optional(samples.front().time_us);
    history_->load_recording(std::move(samples), pins, std::move(segments));
    show_loaded(t0, markers_us);
}

void Waveform::load_recording_rows(const model::PackedRows& rows, const std::vector<std::size_t>& pins,
                                   std::vector<model::CaptureSegment> segments, const std::vector<std::uint64_t>& markers_us) {
    const std::optional<std::uint64_t> t0 = rows.empty() ? std::nullopt : std::optional(rows.time_us(0));
    history_->load_recording_rows(rows, pins, std::move(segments));
    show_loaded(t0, markers_us);
}

void Waveform::load_recording(model::LoadedWaveform& recording) {
    const std::vector<std::size_t> pins(recording.signal_pins.begin(), recording.signal_pins.end());
    // Packed rows win when there are any; they are passed by reference and stay with the
    // recording.
    if (recording.rows.empty())
        load_recording(std::move(recording.samples), pins, std::move(recording.segments), recording.markers_us);
    else
        load_recording_rows(recording.rows, pins, std::move(recording.segments), recording.markers_us);
}

void Waveform::show_loaded(std::optional<std::uint64_t> t0, const std::vector<std::uint64_t>& markers_us) {
    view_.forget_window();
    for (std::size_t i = 0; i < markers_us.size() && i < 3; ++i)
        view_.time_slots[kMarkerA + i] = t0 ? base::sat_sub(markers_us[i], *t0) : markers_us[i];
    const double last = static_cast<double>(history_->last_time_us().value_or(0));
    view_.view_start_us = std::max(0.0, last - 10.0 * view_.micros_per_div);
}

void Waveform::clear_samples() {
    history_->clear_samples();
    view_.forget_window();
}

void Waveform::reset() {
    history_->reset();
    view_.forget_window();
    // Replacing the whole struct also drops the remembered level and fired time, which
    // clear_samples leaves alone.
    view_.trigger = SoftwareTrigger{};
}

}  // namespace qv::capture
