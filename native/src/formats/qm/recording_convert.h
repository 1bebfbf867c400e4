#pragma once
// Turns a decoded recording into a loaded waveform: chooses or makes the device,
// binds each signal to a pin (adding pins for signals that have none), and turns
// each sample's level codes into one level per device pin.

#include <cstdint>
#include <optional>
#include <vector>

#include "base/result.h"
#include "formats/load_error.h"
#include "formats/load_limits.h"
#include "formats/load_progress.h"
#include "model/loaded_waveform.h"
#include "formats/qm/recording_document.h"
#include "formats/qm/recording_reader.h"

namespace qv::formats::qm {

// Where the recorded signals land: the device the loaded waveform shows (the recorded one, the
// current one, or one made from the signals) with a pin for every signal.
struct RecordingLayout {
    model::JtagDevice device;
    std::vector<std::uint64_t> signal_pins;  // pin index per signal, in signal order
};

// `signals` must not be empty.
RecordingLayout lay_out_recording(std::optional<model::JtagDevice> recorded,
                                  const std::optional<model::JtagDevice>& current_device,
                                  const std::vector<RecordingSignal>& signals);

// Builds the loaded rows while the samples are read, so the decoded samples are never held all
// at once. The rows it holds are reserved against the budget as they are built (what they will
// cost when the load takes them); a sample they would not fit is declined and, with all after
// it, left to the document and converted at the end.
class LoadedRowBuilder final : public SampleRowSink {
public:
    LoadedRowBuilder(const std::optional<model::JtagDevice>& current_device, const DenseLevelBudget* budget)
        : current_device_(current_device), budget_(budget) {}

    bool begin(const WaveformRecording& head) override;
    bool take(const RecordingSample& sample) override;

    // The layout, once the samples began here.
    const std::optional<RecordingLayout>& layout() const { return layout_; }
    std::vector<model::HistorySample>& rows() { return rows_; }
    std::uint64_t drive_rows() const { return drive_rows_; }
    // Levels of the rows built so far, as the load will take them.
    std::uint64_t reserved_levels() const { return reserved_levels_; }
    // Rows built elsewhere from samples of this layout (see build_loaded_row), in order after
    // those built here; `drive_rows` of them carry drives.
    void add_built(std::vector<model::HistorySample>&& rows, std::uint64_t drive_rows);

private:
    const std::optional<model::JtagDevice>& current_device_;
    const DenseLevelBudget* budget_;
    std::optional<RecordingLayout> layout_;
    std::vector<model::HistorySample> rows_;
    std::uint64_t drive_rows_ = 0;
    std::uint64_t reserved_levels_ = 0;
};

// With a budget, the converted rows (one level per pin for each sample, and as many again for
// each sample with drives) are taken from it before they are built. With `built`, the rows it
// built come first and the document's samples follow them.
Result<model::LoadedWaveform, LoadError> convert_recording(WaveformRecording recording,
                                                    const std::optional<model::JtagDevice>& current_device,
                                                    LoadProgress& progress, DenseLevelBudget* budget = nullptr,
                                                    LoadedRowBuilder* built = nullptr);

// One loaded row of `layout` from a sample whose level maps are dense over its signals; false,
// with nothing built, when the sample's maps do not fit the layout.
bool build_loaded_row(const RecordingSample& sample, const RecordingLayout& layout, model::HistorySample& row);

std::optional<std::size_t> find_signal_pin(const std::vector<model::Pin>& pins, const RecordingSignal& signal);

std::optional<model::JtagDevice> resolve_recording_device(const std::optional<model::JtagDevice>& recorded,
                                                   const std::optional<model::JtagDevice>& current,
                                                   const std::vector<RecordingSignal>& signals);

std::vector<model::Pin> recording_pins_from_signals(const std::vector<RecordingSignal>& signals, std::size_t first_index);
model::Pin recording_pin(const RecordingSignal& signal, std::size_t position);

// round(time_ms * 1000) with halves away from zero, clamped to 0..2^64-1 (NaN gives 0).
std::uint64_t time_ms_to_us(double time_ms);

}  // namespace qv::formats::qm