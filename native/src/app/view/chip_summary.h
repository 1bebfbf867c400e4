#pragma once
// The first row of the Chip page: the package counts, what the capture store is showing and the
// instruction a capture uses.

#include "app/pins/chip_layout.h"
#include "app/view/package_ball.h"
#include "model/jtag_device.h"
#include "waveform/capture_status.h"

#include <optional>
#include <string>
#include <string_view>

namespace qv::app::view {

inline constexpr std::string_view kObserveOnlyTooltip =
    "Quellmar captures with SAMPLE/PRELOAD and never loads EXTEST, so a capture cannot change what the board drives.";

struct ChipSummary {
    std::string counts;  // "{pins} package pins / {io_count} I/O / {boundary_count} boundary cells"
    std::string capture_label;
    Rgba capture_colour;
    std::string instruction;
};

struct ChipSummaryInputs {
    ChipCounts counts;
    waveform::CaptureState capture = waveform::CaptureState::NoData;
    std::optional<std::string> replay_file;  // of a loaded recording
    bool has_data = false;                   // the store holds scans or samples
    std::optional<std::string> sample_instruction;  // its name; none shows SAMPLE
};
ChipSummary chip_summary(const ChipSummaryInputs& in, bool chinese);

}  // namespace qv::app::view
