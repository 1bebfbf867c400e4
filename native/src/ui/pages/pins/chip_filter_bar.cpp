/*
 * Draws the filter controls as one wrapping row and writes edits straight into the caller's
 * variables, so the caller can filter with the new values in the same frame.
 */
#include "ui/pages/pins/chip_filter_bar.h"

#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "ui/widgets/wrap_row.h"

#include <imgui.h>
#include <imgui_stdlib.h>

namespace qv::ui::pages::pins {
namespace {

// Adds up the square box, the inner gap and the label: a frame height of 20, a gap of 4 and 100 of
// text give 124.
float check_box_width(const std::string& label) {
    return ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize(label.c_str()).x;
}

void check_box(widgets::WrapRow& row, const char* english, const char* hover, const char* id, bool& value) {
    const std::string label = widgets::tr(english);
    // The wrap decision comes before the box is drawn, so the width must be measured from the
    // translated label, not the English one.
    row.next(check_box_width(label));
    ImGui::Checkbox((label + "##" + id).c_str(), &value);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", widgets::tr(hover).c_str());
    widgets::name_last_item(std::string("chip.filter.") + id);
}

}  // namespace

void pin_filter_bar(std::string& search, bool& io_only, bool& waveform_only) {
    widgets::WrapRow row;
    row.next(240);
    ImGui::SetNextItemWidth(240);
    ImGui::InputTextWithHint("##chip-search", widgets::tr("Find net, ball or port").c_str(), &search);
    widgets::name_last_item("chip.filter.search");
    check_box(row, "Boundary-scan I/O only", "Dim power, ground, NC and pins without an observable boundary cell",
              "io_only", io_only);
    check_box(row, "Waveform pins only", "Dim pins that are not selected in the pin panel", "waveform_only",
              waveform_only);
}

}  // namespace qv::ui::pages::pins
