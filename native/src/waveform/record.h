#pragma once
// One shown waveform: its capture store and the view fields beside it. The main tab, the CPU
// package waveform and the two compare panes each own one pair; views take this handle.

#include "capture/waveform_history.h"
#include "waveform/time_scale.h"
#include "waveform/view_state.h"

namespace qv::waveform {

struct WaveformRecord {
    capture::WaveformHistory& history;
    WaveformViewState& view;

    TimeScaleFields fields() const { return {history.view, view, history.last_time_us}; }
};

}  // namespace qv::waveform
