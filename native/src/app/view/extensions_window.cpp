/*
 * Computes the window's sizes, labels and closing outcome from plain values, with lower limits
 * that keep the list and text column usable in small windows.
 */
#include "app/view/extensions_window.h"

#include <algorithm>

namespace qv::app::view {

ExtensionsListHeight extensions_list_height(float content_height) {
    // A content height of 1000 gives 820 and 560; 300 gives 240 for both, since the minimum may
    // not exceed the maximum.
    const float max = std::max(content_height - 180, 240.0f);
    return {max, std::min(max, 560.0f)};
}

float package_text_width(float available, float button_row) {
    return std::max(available - button_row, PACKAGE_TEXT_MIN_WIDTH);
}

float measured_button_row(std::optional<float> remembered) {
    return remembered ? std::max(*remembered, PACKAGE_BUTTON_ROW_WIDTH) : PACKAGE_BUTTON_ROW_WIDTH;
}

PackageStateLabel package_state_label(FeaturePackageId id, bool agent_bridge_running) {
    if (id != FeaturePackageId::AgentMcp) return {"Installed", true};
    return agent_bridge_running ? PackageStateLabel{"Running", true} : PackageStateLabel{"Stopped", false};
}

ExtensionsOutcome extensions_outcome(const ExtensionsRequests& requests, bool still_open) {
    ExtensionsOutcome out;
    // These are separate ifs, not else-ifs, so the last request set wins.
    if (requests.open_agent_tab) out.tab = CentralTab::Agent;
    if (requests.open_mcu_tab) out.tab = CentralTab::Mcu;
    if (requests.open_cpu_debug_tab) out.tab = CentralTab::CpuDebug;
    out.window_open = out.tab ? false : still_open;
    return out;
}

}  // namespace qv::app::view
