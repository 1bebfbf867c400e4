#pragma once
// One shown waveform as the views take it: its capture store and its view state. The main tab,
// the CPU package waveform and the two compare panes each own one pair.

#include "capture/waveform.h"
#include "capture/waveform_history.h"
#include "capture/waveform_view_state.h"
#include "waveform/time_scale.h"

namespace qv::waveform {

struct WaveformRecord {
    capture::WaveformHistory& history;
    capture::WaveformViewState& view;

    TimeScaleFields fields() const { return {view, history.last_time_us()}; }
};

inline WaveformRecord record_of(capture::Waveform& shown) { return {shown.history(), shown.view()}; }

}  // namespace qv::waveform
