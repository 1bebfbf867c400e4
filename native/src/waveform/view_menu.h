#pragma once
// What the View menu offers: the row height choices, the two trace switches and the colour
// legend. Texts are English and shown through translate.

#include "waveform/palette.h"
#include "capture/waveform_view_state.h"

#include <array>
#include <string_view>

namespace qv::waveform {

struct RowHeightChoice {
    capture::RowHeight height;
    std::string_view label;
};

inline constexpr std::string_view kRowHeightCaption = "Row height";
inline constexpr std::array<RowHeightChoice, 3> kRowHeightChoices = {{
    {capture::RowHeight::Compact, "Compact rows (22 px) for large pin counts"},
    {capture::RowHeight::Normal, "Normal rows (32 px)"},
    {capture::RowHeight::Tall, "Tall rows (46 px) with pin and port details"},
}};
inline constexpr std::string_view kInputTracesLabel = "Input traces (blue)";
inline constexpr std::string_view kOutputTracesLabel = "Output traces (red)";

struct LegendLine {
    Rgba colour;
    std::string_view label;
};

inline constexpr std::string_view kLegendCaption = "Legend";
inline constexpr std::array<LegendLine, 4> kLegendLines = {{
    {kInputTrace, "Input / clock"},
    {kOutputTrace, "Output"},
    {kBidirTrace, "Bidirectional (blue in + red out)"},
    {kHighZDash, "High-Z (red dashed)"},
}};
inline constexpr std::string_view kLegendNote = "No data / X: blank";

// Choosing a row height: true when it changed anything (choosing the selected one does not).
bool choose_row_height(capture::WaveformViewState& view, capture::RowHeight height);

}  // namespace qv::waveform
