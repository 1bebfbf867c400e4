#pragma once
// What every waveform load produces (recording or VCD): a device whose pins carry
// every recorded signal, samples with one level per device pin, and the segments.

#include <cstdint>
#include <string>
#include <vector>

#include "model/jtag_device.h"
#include "model/history_sample.h"

namespace qv::model {

struct LoadedWaveform {
    JtagDevice device;
    std::vector<HistorySample> samples;
    std::vector<std::uint64_t> signal_pins;  // pin index per recording signal, in signal order
    std::vector<CaptureSegment> segments;
    std::vector<std::uint64_t> markers_us;
    std::string source;
};

}  // namespace qv::model