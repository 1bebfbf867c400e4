#include "ui/pages/waveform_view/waveform_panel.h"

#include <imgui.h>

#include <algorithm>

namespace qv::ui::pages::waveform_view {

std::optional<qv::waveform::PlotSpan> waveform_panel(qv::waveform::WaveformRecord, const PanelRequest& request,
                                                     const shell::UiFonts&) {
    const float rows = static_cast<float>(request.pin_rows.size() + request.bus_rows.size());
    ImGui::Dummy(ImVec2(ImGui::GetContentRegionAvail().x, std::max(request.min_height, rows * request.row_height)));
    return std::nullopt;
}

}  // namespace qv::ui::pages::waveform_view
