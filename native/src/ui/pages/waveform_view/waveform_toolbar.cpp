// The main waveform tab's toolbar row: the trigger's candidates, the frame's toolbar context,
// the fullest level that fits the tab, the row itself and then a jump to a picked scan.
#include "ui/pages/waveform_view/waveform_toolbar.h"

#include "capture/software_trigger.h"
#include "ui/pages/waveform_view/toolbar_levels.h"
#include "ui/widgets/widget_names.h"
#include "waveform/scan_history.h"
#include "waveform/toolbar_level.h"
#include "waveform/toolbar_model.h"

namespace qv::ui::pages::waveform_view {
namespace wf = qv::waveform;

void waveform_toolbar_row(wf::WaveformRecord record, std::span<const model::Pin> pins, bool scan_running,
                          const std::function<void()>& bus_view_entry, const shell::UiFonts& fonts) {
    capture::TriggerCandidates candidates = capture::trigger_candidates(pins, record.view.trigger);
    wf::ToolbarContext context;
    context.trigger_candidates = std::move(candidates.list);
    context.trigger_selector_text = std::move(candidates.selector_text);
    context.scan_segments = record.history.segments();
    context.scan_running = scan_running;
    context.view_menu_extra = bus_view_entry;

    // ImGui has no invisible layout pass: each level's width is summed from its items' measured widths.
    const wf::ToolbarItemWidths widths = measure_toolbar_items(record, context, fonts);
    const wf::ToolbarLevel level = wf::fitting_toolbar_level(widths, ImGui::GetContentRegionAvail().x);
    widgets::name_value("waveform.toolbar.level", static_cast<double>(level));
    widgets::name_value("waveform.toolbar.measured_width", wf::toolbar_row_width(widths, level));

    ImGui::BeginGroup();
    waveform_toolbar(record, level, context, fonts);
    ImGui::EndGroup();
    widgets::name_last_item("waveform.toolbar");

    if (context.scan_jump_request) wf::apply_scan_jump(record.fields(), *context.scan_jump_request);
}

}  // namespace qv::ui::pages::waveform_view
