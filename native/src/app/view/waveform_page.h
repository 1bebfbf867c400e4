#pragma once
// What the Waveform page shows: the setup text while the built-in placeholder device has no
// samples, the opening progress while a recording loads into the main waveform, else the body.

#include "recording/recording_jobs_control.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::app::view {

enum class WaveformPageCase : std::uint8_t { Setup = 0, Opening = 1, Body = 2 };

// The id of the device the window starts with; it stands for "nothing set up yet".
inline constexpr std::string_view PLACEHOLDER_DEVICE_ID = "native-performance-fixture";

WaveformPageCase waveform_page_case(std::string_view device_id, std::uint64_t captured_samples,
                                    const std::optional<recording::PendingWaveformLoad>& load);

// The opening screen of a main-waveform load: the file's name and the bar's fraction (0..1).
struct OpeningScreen {
    std::string file;
    float fraction = 0.0f;
};
OpeningScreen opening_screen(const recording::PendingWaveformLoad& load);

}  // namespace qv::app::view
