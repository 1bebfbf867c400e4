#pragma once
// The software trigger: which pins may serve as its source, the evaluation of the
// retained scans of one intake, the view move when it fires, and the texts that report it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/jtag_device.h"
#include "model/history_sample.h"
#include "capture/waveform_view_state.h"

namespace qv::capture {

struct TriggerHit {
    std::size_t signal = 0;    // pin index
    std::uint64_t time_us = 0;  // on the capture store's timeline
    TriggerEdge edge = TriggerEdge::Rising;
    friend bool operator==(const TriggerHit&, const TriggerHit&) = default;
};

struct TriggerCandidate {
    std::size_t pin = 0;
    std::string name;
};

struct TriggerCandidates {
    std::vector<TriggerCandidate> list;
    std::string selector_text;  // English; "No visible signal" when the list is empty
};

// Rebuilds the candidate list and keeps the chosen signal among it (a vanished signal
// disarms the trigger; no signal takes the first candidate).
TriggerCandidates trigger_candidates(std::span<const model::Pin> pins, SoftwareTrigger& trigger);

// One pass over the retained scans of one intake, in capture order; stops at the first hit.
std::optional<TriggerHit> evaluate_software_trigger(SoftwareTrigger& trigger, std::span<const model::HistorySample> scans);

// Stops following and centres the hit in the ten-division window, never past the
// newest data (`capture_end_us`) nor before 0.
void apply_trigger_view(WaveformViewState& view, std::optional<std::uint64_t> capture_end_us, std::uint64_t hit_us);

// "750 us", "12.345 ms", "2.500000 s".
std::string trigger_time_text(std::uint64_t time_us);
// "@ 999 µs", "@ 1.000 ms", "@ 1.000 s".
std::string trigger_state_time_text(std::uint64_t time_us);
// "Rising", "Falling", "Either" (translation keys).
const char* trigger_edge_name(TriggerEdge edge);
// The pin's alias or name, or "signal {index}" past the pin list.
std::string trigger_signal_name(const std::vector<model::Pin>& pins, std::size_t index);

inline constexpr const char* kTriggerMessageTemplate =
    "{edge} trigger captured on {signal} at {time}. Boundary scan stopped with the waveform preserved.";

}  // namespace qv::capture