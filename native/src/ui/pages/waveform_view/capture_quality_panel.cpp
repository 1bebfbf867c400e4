/*
 * Copies the running counts of one capture into plain inputs, has the app's view code word them as
 * lines, and draws those lines, with any acquisition failure in red beneath.
 */
#include "ui/pages/waveform_view/capture_quality_panel.h"

#include "app/view/capture_quality.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::pages::waveform_view {

void capture_quality_panel(const app::CaptureController& capture, bool chinese) {
    const auto& counters = capture.state().capture_counters;
    app::view::CaptureQualityInputs in;
    in.scans_received = capture.state().capture_receive.scans_received;
    in.samples_retained = capture.waveform().history().samples_appended();
    // Assigned only once something has been received. The steady clock keeps the age right when
    // the system time is changed.
    if (const auto last = capture.state().capture_receive.last_receive) in.since_last_receive = std::chrono::steady_clock::now() - *last;
    in.effective_samples_per_second = counters.effective_samples_per_second;
    in.buffered_samples = counters.buffered_samples;
    in.capacity = counters.capacity;
    in.dropped_samples = counters.dropped_samples;

    widgets::text_view(widgets::tr("Capture Quality"));
    ImGui::Separator();
    for (const std::string& line : app::view::capture_quality_lines(chinese, in)) widgets::text_view(line);
    // Names the last line drawn, so it has to run before the failure text adds another item.
    widgets::name_last_item("status.quality.panel");
    if (const auto& failure = capture.state().acquisition.failure) {
        widgets::coloured_text(IM_COL32(255, 128, 128, 255), i18n::translate_current(*failure));
    }
}

}  // namespace qv::ui::pages::waveform_view
