#pragma once
// A waveform record's time-scale fields with 100 ms recorded, shown at 1 ms/div from 10 ms and
// not following: the window the area and panel tests measure their points against.

#include "capture/waveform_history.h"
#include "waveform/time_scale.h"
#include "capture/waveform_view_state.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace qv::test {

struct ZoomedRecord {
    capture::WaveformViewState view;
    std::optional<std::uint64_t> end = 100'000;

    ZoomedRecord() {
        view.micros_per_div = 1'000;
        view.view_start_us = 10'000;
        view.follow_tail = false;
    }
    waveform::TimeScaleFields fields() { return {view, end}; }
    auto& cursor(std::size_t i) { return view.time_slots[capture::kMarkerA + i]; }
};

}  // namespace qv::test
