/*
 * Draws the time-scale controls as immediate-mode widgets that read the record, and change it in
 * the same frame the user acts. The scale itself is held in microseconds per division, while the
 * chosen unit only decides how the field shows and edits it. The zoom and Fit buttons also take a
 * compact form, which has its own tooltip and registers no widget name.
 */
#include "ui/pages/waveform_view/time_scale_controls.h"

#include "i18n/ui_language.h"
#include "ui/pages/waveform_view/toolbar_widgets.h"
#include "ui/widgets/button_width.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "waveform/time_scale.h"
#include "waveform/toolbar_model.h"

#include <array>

namespace qv::ui::pages::waveform_view {
namespace wf = qv::waveform;

namespace {

constexpr std::array<capture::TimeScaleUnit, 4> kUnits = {capture::TimeScaleUnit::Microseconds, capture::TimeScaleUnit::Milliseconds,
                                                     capture::TimeScaleUnit::Seconds, capture::TimeScaleUnit::Minutes};

}  // namespace

void zoom_out_button(wf::WaveformRecord record, const shell::UiFonts& fonts, bool compact) {
    if (icon_button(fonts, kZoomOutGlyph, kZoomGlyphSize, "zoom-out")) wf::zoom_time_scale(record.fields(), false, 0.5);
    // The toolbar.* name belongs to the full-size button alone; a compact one drawn in the same
    // frame would otherwise claim it too.
    if (!compact) widgets::name_last_item("waveform.toolbar.zoom_out");
    item_tooltip(widgets::tr(compact ? wf::kCompactZoomOutTooltip : wf::kZoomOutTooltip));
}

void zoom_in_button(wf::WaveformRecord record, const shell::UiFonts& fonts, bool compact) {
    if (icon_button(fonts, kZoomInGlyph, kZoomGlyphSize, "zoom-in")) wf::zoom_time_scale(record.fields(), true, 0.5);
    if (!compact) widgets::name_last_item("waveform.toolbar.zoom_in");
    item_tooltip(widgets::tr(compact ? wf::kCompactZoomInTooltip : wf::kZoomInTooltip));
}

void time_div_field(wf::WaveformRecord record) {
    const wf::TimeScaleFields fields = record.fields();
    const double factor = wf::time_scale_unit_factor_us(record.view.time_scale_unit);
    // A fresh copy in display units, built each frame from the stored microseconds. The widget
    // edits this copy, so nothing reaches the record unless DragScalar reports a change.
    wf::TimeDivField field = wf::time_div_field(fields.view.micros_per_div, record.view.time_scale_unit);
    ImGui::SetNextItemWidth(kTimeDivFieldWidth);
    // An edit is turned back into microseconds: with a unit factor of 1000, a field value of 2.5
    // is stored as 2500.
    if (ImGui::DragScalar("##time-div", ImGuiDataType_Double, &field.value, 0.1f, &field.min, &field.max, "%.3f"))
        wf::set_time_per_division(fields, field.value * factor);
    widgets::name_last_item("waveform.toolbar.time_div");
    item_tooltip(wf::time_div_tooltip(i18n::chinese_selected(), fields.view.micros_per_div));

    bool reset = false;
    // Opens on a right click on the last submitted item, so no other widget may be submitted
    // between the field and this call.
    if (ImGui::BeginPopupContextItem("time-div-reset")) {
        if (ImGui::MenuItem((widgets::tr(wf::kResetScaleEntry) + "##reset-scale").c_str())) reset = true;
        widgets::name_last_item("waveform.toolbar.reset");
        ImGui::EndPopup();
    }
    if (reset) wf::reset_time_scale(fields);
}

void time_scale_unit_selector(wf::WaveformRecord record) {
    ImGui::SetNextItemWidth(kUnitSelectorWidth);
    const std::string face(wf::time_scale_unit_name(record.view.time_scale_unit));
    const bool open = ImGui::BeginCombo("##native-time-scale-unit", face.c_str());
    // Has to come before the entries are submitted, since each Selectable becomes the last item in
    // its turn. It also runs while the list is closed.
    widgets::name_last_item("waveform.toolbar.unit");
    if (!open) return;
    for (const capture::TimeScaleUnit unit : kUnits) {
        const std::string name = std::string(wf::time_scale_unit_name(unit)) + "##unit";
        // Picking a unit leaves the scale alone; the field shows the same time in the new unit
        // when it is next drawn.
        if (ImGui::Selectable(name.c_str(), unit == record.view.time_scale_unit)) record.view.time_scale_unit = unit;
    }
    ImGui::EndCombo();
}

void fit_button(wf::WaveformRecord record, bool compact) {
    if (text_button(widgets::tr(wf::kFitLabel), "fit")) wf::fit_time_scale(record.fields());
    if (!compact) widgets::name_last_item("waveform.toolbar.fit");
    item_tooltip(widgets::tr(compact ? wf::kCompactFitTooltip : wf::kFitTooltip));
}

// Measures the same translated label that the toggle draws, so the reserved width follows the
// language.
float follow_toggle_width() { return widgets::button_width(widgets::tr(wf::kFollowLabel)); }

void follow_toggle(wf::WaveformRecord record) {
    bool& follow = record.view.follow_tail;
    if (toggle_button(widgets::tr(wf::kFollowLabel), "follow", follow)) follow = !follow;
    widgets::name_last_item("waveform.toolbar.follow");
    item_tooltip(widgets::tr(wf::kFollowTooltip));
}

}  // namespace qv::ui::pages::waveform_view
