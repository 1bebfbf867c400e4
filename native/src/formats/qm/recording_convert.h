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

namespace qv::formats::qm {

// With a budget, the converted rows (one level per pin for each sample, and as many again for
// each sample with drives) are taken from it before they are built.
Result<model::LoadedWaveform, LoadError> convert_recording(WaveformRecording recording,
                                                    const std::optional<model::JtagDevice>& current_device,
                                                    LoadProgress& progress, DenseLevelBudget* budget = nullptr);

std::optional<std::size_t> find_signal_pin(const std::vector<model::Pin>& pins, const RecordingSignal& signal);

std::optional<model::JtagDevice> resolve_recording_device(const std::optional<model::JtagDevice>& recorded,
                                                   const std::optional<model::JtagDevice>& current,
                                                   const std::vector<RecordingSignal>& signals);

std::vector<model::Pin> recording_pins_from_signals(const std::vector<RecordingSignal>& signals, std::size_t first_index);
model::Pin recording_pin(const RecordingSignal& signal, std::size_t position);

// round(time_ms * 1000) with halves away from zero, clamped to 0..2^64-1 (NaN gives 0).
std::uint64_t time_ms_to_us(double time_ms);

}  // namespace qv::formats::qm