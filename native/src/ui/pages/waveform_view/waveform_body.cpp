/*
 * Draws one frame of the waveform tab: the body updates the record's cache and frame bookkeeping,
 * turns pins and buses into row records, then draws the toolbar above the waveform area from that
 * one record. The opening screen is a separate path that needs only a file name and a fraction.
 * Both draw at ImGui's current cursor, so a window must be open.
 */
#include "ui/pages/waveform_view/waveform_body.h"

#include "i18n/translate.h"
#include "i18n/ui_language.h"
#include "ui/pages/waveform_view/vertical_layout.h"
#include "ui/pages/waveform_view/waveform_toolbar.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "waveform/area_layout.h"
#include "waveform/capture_status.h"
#include "waveform/rows.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace qv::ui::pages::waveform_view {

namespace wf = qv::waveform;

void waveform_body(app::CaptureController& capture, std::span<const model::Pin> pins, std::span<const model::BusGroup> buses,
                   const std::function<void()>& bus_view_entry, app::FrameContext& ctx, const shell::UiFonts& fonts) {
    const wf::WaveformRecord record = wf::record_of(capture.waveform());
    record.history.poll_cache_writer();
    wf::note_cache_failure(record.history, record.view.cache_failure_notice);
    wf::count_render_frame(record.view, std::chrono::steady_clock::now());

    // The row records below are made from these rows with the same pins and buses; different spans
    // would let row numbers and records disagree.
    const wf::WaveformRows rows = wf::build_waveform_rows(pins, buses);
    const std::vector<wf::WaveformBusRow> bus_rows = wf::bus_row_records(rows, pins, buses);
    const std::vector<wf::WaveformPinRow> pin_rows = wf::pin_row_records(rows, pins);
    // Bus rows come first: rows 0 .. bus_rows-1 of the plot are Buses.
    widgets::name_value("waveform.bus_rows", static_cast<double>(rows.bus_rows.size()));
    widgets::name_value("waveform.pin_rows", static_cast<double>(rows.pin_rows.size()));

    // Trigger candidates, the toolbar at the level that fits and a picked scan's jump.
    waveform_toolbar_row(record, pins, capture.state().scan_running, bus_view_entry, fonts);
    ImGui::Separator();
    // The toolbar has run by now, so a scan jump it applied to the record already shows in this
    // frame's area.
    waveform_vertical_layout(record, pin_rows, bus_rows, ctx, fonts);
}

void waveform_opening_screen(std::string_view file, ImU32 text_colour, float fraction, const shell::UiFonts& fonts) {
    constexpr float kBarWidth = 360.0f;
    ImGui::Dummy(ImVec2(0, 48));
    const float width = ImGui::GetContentRegionAvail().x;
    // Read before any centring: SetCursorPosX counts from the window's edge, so both offsets below
    // need this left edge added.
    const float left = ImGui::GetCursorPosX();
    const std::string heading = i18n::translate_fill(i18n::chinese_selected(), "Opening {file}", {{"file", file}});
    ImGui::PushFont(fonts.title);
    const float heading_width = ImGui::CalcTextSize(heading.c_str()).x;
    // The heading is measured while its own font is pushed. At 800 available and 300 wide it
    // starts 250 in; one wider than the area starts at the left edge.
    ImGui::SetCursorPosX(left + std::max(0.0f, (width - heading_width) * 0.5f));
    widgets::coloured_text(text_colour, heading);
    ImGui::PopFont();
    ImGui::Dummy(ImVec2(0, 12));
    ImGui::SetCursorPosX(left + std::max(0.0f, (width - kBarWidth) * 0.5f));
    ImGui::ProgressBar(std::clamp(fraction, 0.0f, 1.0f), ImVec2(kBarWidth, 0));
}

}  // namespace qv::ui::pages::waveform_view
