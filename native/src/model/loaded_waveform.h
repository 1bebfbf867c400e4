#pragma once
// What every waveform load produces (recording or VCD): a device whose pins carry
// every recorded signal, samples with one level per device pin, and the segments.

#include <cstdint>
#include <string>
#include <vector>

#include "model/jtag_device.h"
#include "model/history_sample.h"
#include "model/packed_rows.h"

namespace qv::model {

struct LoadedWaveform {
    JtagDevice device;
    std::vector<HistorySample> samples;
    // A VCD import's rows, still packed (`samples` is then empty): the store takes them a batch
    // at a time, so no full list of samples is ever made.
    PackedRows rows;
    std::vector<std::uint64_t> signal_pins;  // pin index per recording signal, in signal order
    std::vector<CaptureSegment> segments;
    std::vector<std::uint64_t> markers_us;
    std::string source;
};

// The rows of either form.
inline std::uint64_t row_count(const LoadedWaveform& waveform) { return waveform.samples.size() + waveform.rows.size(); }

// Turns packed rows into samples, for a reader that wants them all as samples.
inline void unpack_rows(LoadedWaveform& waveform) {
    if (waveform.rows.empty()) return;
    waveform.rows.append_samples(0, waveform.rows.size(), waveform.samples);
    waveform.rows = PackedRows();
}

}  // namespace qv::model