/*
 * Picks the page case by first match, so captured samples win over a pending load, and prepares
 * the opening screen's file name and bar fraction.
 */
#include "app/view/waveform_page.h"

#include "app/files/file_helpers.h"

#include <algorithm>

namespace qv::app::view {

WaveformPageCase waveform_page_case(std::string_view device_id, std::uint64_t captured_samples,
                                    const std::optional<recording::PendingWaveformLoad>& load) {
    if (device_id != PLACEHOLDER_DEVICE_ID || captured_samples > 0) return WaveformPageCase::Body;
    // A load aimed at the CPU package leaves the setup text in place.
    if (load && load->target != recording::WaveformLoadTarget::CpuPackage) return WaveformPageCase::Opening;
    return WaveformPageCase::Setup;
}

OpeningScreen opening_screen(const recording::PendingWaveformLoad& load) {
    std::string file = path_file_name_text(load.path);
    // A path without a file name shows whole.
    if (file.empty()) file = load.path.string();
    return {std::move(file), std::clamp(static_cast<float>(load.percent) / 100.0f, 0.0f, 1.0f)};
}

}  // namespace qv::app::view
