#pragma once
// One waveform: its capture store, its view state, the text naming where its samples came from
// and the device its pins belong to. The main tab's waveform and the CPU package waveform are
// two of these, and nothing here assumes there is only one.
//
// The device: a waveform of its own (the CPU package view, a compare pane, a preview) holds an
// owned copy of the device its recording was made with. The main waveform holds none and shows
// the model's selected device, which changes with the selection and lives in the model's device
// list; a pointer into that list would dangle when the list grows or the application moves, so
// callers hand the selection in and device() picks the owned copy when there is one.

#include "backends/scan_batch.h"
#include "capture/software_trigger.h"
#include "capture/waveform_history.h"
#include "capture/waveform_view_state.h"
#include "model/history_sample.h"
#include "model/jtag_device.h"
#include "model/loaded_waveform.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv::capture {

// How one frame's scans are kept and read: the pins decoded (indices into the device's pins),
// the retention interval with the time of the last kept scan, and the buffer the kept samples
// pass through (kept allocated between frames, emptied after each).
struct ScanIntake {
    std::span<const std::size_t> decode_pins;
    std::uint64_t sample_interval_us = 1000;
    std::optional<std::uint64_t>& retention_last_us;
    std::vector<model::HistorySample>& kept;
};

class Waveform {
public:
    // A waveform that shows the device handed to device().
    Waveform();
    // A waveform with a device of its own.
    explicit Waveform(model::JtagDevice own_device);

    // The store is boxed and even its reads may wait for the cache writer's blocks in flight,
    // so a const waveform hands it out as its box would.
    WaveformHistory& history() const { return *history_; }
    WaveformViewState& view() { return view_; }
    const WaveformViewState& view() const { return view_; }

    // "empty", "generated-test", a hardware timestamp source, "recording-file…".
    const std::string& source() const { return source_; }
    void set_source(std::string source) { source_ = std::move(source); }

    // The owned device when there is one, else `selection`.
    model::JtagDevice& device(model::JtagDevice& selection) { return own_device_ ? *own_device_ : selection; }
    const model::JtagDevice& device(const model::JtagDevice& selection) const {
        return own_device_ ? *own_device_ : selection;
    }
    bool has_own_device() const { return own_device_.has_value(); }

    // One frame's scans, in capture order: kept by the retention rule, decoded, the newest kept
    // levels set on `device`'s pins, times moved onto the store's timeline (the first sample of a
    // segment is its start; each sample numbered after those already appended), run through the
    // software trigger, stored, and the window moved to follow the newest sample, or to centre
    // the trigger hit. `scans` is emptied. Returns the hit, if the trigger fired.
    std::optional<TriggerHit> take_scans(std::vector<backends::ScanRecord>& scans, model::JtagDevice& device,
                                         ScanIntake intake);
    // The same from samples already decoded with raw worker times; `batch` is left empty with
    // its storage.
    std::optional<TriggerHit> take_samples(std::vector<model::HistorySample>& batch);

    // Starts a capture segment of these pins; returns its wall-clock start in Unix ms.
    std::uint64_t begin_capture(const std::vector<std::size_t>& pins);
    // Replaces the samples with a recording's; its markers A, B, C become the view's, and the
    // window shows the newest samples.
    void load_recording(std::vector<model::HistorySample> samples, const std::vector<std::size_t>& pins,
                        std::vector<model::CaptureSegment> segments, const std::vector<std::uint64_t>& markers_us);
    // The same from packed rows, taken into the store a batch at a time.
    void load_recording_rows(const model::PackedRows& rows, const std::vector<std::size_t>& pins,
                             std::vector<model::CaptureSegment> segments, const std::vector<std::uint64_t>& markers_us);
    // A loaded recording's samples or packed rows, its watched pins, segments and markers (its
    // samples and segments are moved out; its device stays with the caller).
    void load_recording(model::LoadedWaveform& recording);
    // Drops the samples; the watched pins and the trigger's setting stay.
    void clear_samples();
    // Drops the samples, the watched pins and the trigger's setting.
    void reset();

private:
    // The view after a load: markers from the recording, the newest samples in the window.
    void show_loaded(std::optional<std::uint64_t> t0, const std::vector<std::uint64_t>& markers_us);

    // What the decoder found differing in the kept samples of the frame being taken.
    SampleChanges intake_changes_;
    std::optional<TriggerHit> take_decoded(std::vector<model::HistorySample>& batch, const SampleChanges* changes);

    // Boxed: the store owns a cache writer thread and does not move.
    std::unique_ptr<WaveformHistory> history_ = std::make_unique<WaveformHistory>();
    WaveformViewState view_;
    std::string source_ = "empty";
    std::optional<model::JtagDevice> own_device_;
};

}  // namespace qv::capture
