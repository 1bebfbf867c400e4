/*
 * Draws the capture segments as a scrolling column of buttons and hands a clicked one back through
 * the caller's optional, which stays untouched on frames without a click.
 */
#include "ui/pages/waveform_view/scan_history_menu.h"

#include "ui/pages/waveform_view/toolbar_widgets.h"
#include "ui/widgets/ui_text.h"
#include "waveform/scan_history.h"

#include <algorithm>

namespace qv::ui::pages::waveform_view {
namespace wf = qv::waveform;

namespace {

constexpr float kHistoryMenuMinWidth = 460.0f;
constexpr float kMaxHeight = 240.0f;
constexpr float kMinHeight = 64.0f;

}  // namespace

void scan_history_scroll_area(std::span<const model::CaptureSegment> segments, std::optional<model::CaptureSegment>& jump_request,
                              const shell::UiFonts& fonts) {
    ImGui::PushFont(fonts.monospace);
    const float row = ImGui::GetFrameHeightWithSpacing();
    // The list grows with its rows between the two limits: with 30-pixel rows, 5 segments give
    // 150, 20 would give 600 and are cut to 240, and an empty list still takes 64.
    const float height = std::clamp(row * static_cast<float>(segments.size()), kMinHeight, kMaxHeight);
    ImGui::BeginChild("native-scan-history", ImVec2(kHistoryMenuMinWidth, height));
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // The index after ## keeps the ids distinct even when two rows read the same.
        const std::string text = wf::scan_history_row_text(i + 1, segments[i]) + "##scan-" + std::to_string(i);
        const bool clicked = ImGui::Button(text.c_str());
        ImGui::PushFont(fonts.body);
        item_tooltip(widgets::tr(wf::kJumpToScanTooltip));
        ImGui::PopFont();
        if (clicked) {
            jump_request = segments[i];
            ImGui::CloseCurrentPopup();
        }
    }
    ImGui::EndChild();
    ImGui::PopFont();
}

}  // namespace qv::ui::pages::waveform_view
