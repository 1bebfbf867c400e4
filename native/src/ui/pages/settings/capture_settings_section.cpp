/*
 * Fills the rows of a two-column table that the caller has begun, each row being a label cell
 * followed by its control. The controls edit the capture settings directly, except the choice to
 * keep previous scans, which lives in the waveform history and is changed through its setter.
 * After most edits the stored value is also published under a widget name. The label width is
 * measured separately, because the caller needs it before the first row is drawn.
 */
#include "ui/pages/settings/capture_settings_section.h"

#include "app/view/capture_settings.h"
#include "ui/pages/settings/tck_apply_control.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <algorithm>

#include <imgui_stdlib.h>

namespace qv::ui::pages::settings {
namespace {

// Starts a new row, writes the translated label and moves on to the control column, so whatever
// the caller draws next lands beside the label. It must be called between BeginTable and EndTable.
// The frame padding lines the label up with the text inside the control.
void label_cell(std::string_view english) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    widgets::text_view(widgets::tr(english));
    ImGui::TableNextColumn();
}

// Translates the text itself, so callers pass the English wording.
void note(ImU32 colour, std::string_view english) {
    widgets::wrapped_coloured_text(colour, widgets::tr(english));
}

// An integer slider whose value never leaves [min, max], whatever is typed into it.
bool u64_slider(const char* id, std::uint64_t& value, std::uint64_t min, std::uint64_t max, ImGuiSliderFlags flags) {
    ImGui::SetNextItemWidth(-1);
    return ImGui::SliderScalar(id, ImGuiDataType_U64, &value, &min, &max, "%llu", flags | ImGuiSliderFlags_AlwaysClamp);
}

// Used only to measure the column width. The rows below repeat these texts, so a changed or added
// row label has to be entered here too, or its width is not counted.
constexpr std::string_view LABELS[] = {"JTAG clock (TCK)",    "Keep one sample every", "Scans per USB batch",
                                       "Raw sample buffer",   "Follow live capture",
                                       "Keep previous scans with a time gap", "BSDL folder"};

}  // namespace

float capture_settings_label_width() {
    // The width starts at 200 and only grows: labels of 150 and 230 points give 230, while labels
    // all under 200 leave it at 200. Measuring the translated text lets the column follow the
    // language.
    float width = 200.0f;
    for (std::string_view label : LABELS) width = std::max(width, ImGui::CalcTextSize(widgets::tr(label).c_str()).x);
    return width;
}

void capture_settings_section(app::CaptureController& capture, ImU32 note_colour) {
    namespace view = app::view;
    app::CaptureSettings& settings = capture.settings();

    label_cell("JTAG clock (TCK)");
    ImGui::BeginGroup();
    tck_apply_control(capture);
    note(note_colour, "Direct TCK control is available for connected FTDI MPSSE adapters while capture is stopped.");
    ImGui::EndGroup();

    label_cell("Keep one sample every");
    ImGui::BeginGroup();
    // The field works in milliseconds on a local copy, while the setting is kept in microseconds.
    // It is converted back only when the field reports a change, so merely showing the page never
    // rounds the stored value. The limits of 0.01 and 60,000 ms stand for 10 µs and 60 s.
    double ms = view::sample_interval_ms(settings.sample_interval_us);
    const double min_ms = 0.01, max_ms = 60'000.0;
    ImGui::SetNextItemWidth(160);
    if (ImGui::DragScalar("##sample-interval", ImGuiDataType_Double, &ms, 0.1f, &min_ms, &max_ms, "%.3f ms",
                          ImGuiSliderFlags_AlwaysClamp)) {
        settings.sample_interval_us = view::sample_interval_from_ms(ms);
    }
    widgets::name_last_item("settings.sample_interval");
    widgets::name_value("settings.sample_interval_us", static_cast<double>(settings.sample_interval_us));
    note(note_colour,
         "Default 1.000 ms. TCK controls each JTAG transaction; this interval controls which completed scans are "
         "retained as waveform samples.");
    ImGui::EndGroup();

    label_cell("Scans per USB batch");
    // The slider writes straight into the setting; the value then goes through the view layer's
    // own clamp, but only on a frame in which it changed.
    if (u64_slider("##scan-batch", settings.scan_batch_size, view::SCAN_BATCH_MIN, view::SCAN_BATCH_MAX, 0))
        settings.scan_batch_size = view::clamp_scan_batch_size(settings.scan_batch_size);
    widgets::name_last_item("settings.scan_batch");
    widgets::name_value("settings.scan_batch_size", static_cast<double>(settings.scan_batch_size));

    label_cell("Raw sample buffer");
    // The logarithmic scale gives small capacities a usable share of the slider's travel.
    if (u64_slider("##scan-buffer", settings.scan_buffer_capacity, view::SCAN_BUFFER_MIN, view::SCAN_BUFFER_MAX,
                   ImGuiSliderFlags_Logarithmic))
        settings.scan_buffer_capacity = view::clamp_scan_buffer_capacity(settings.scan_buffer_capacity);
    widgets::name_last_item("settings.scan_buffer");
    widgets::name_value("settings.scan_buffer_capacity", static_cast<double>(settings.scan_buffer_capacity));

    label_cell("Follow live capture");
    ImGui::Checkbox("##follow-tail", &settings.follow_tail);
    widgets::name_last_item("settings.follow_tail");
    widgets::name_value("settings.follow_tail", settings.follow_tail ? 1 : 0);

    label_cell("Keep previous scans with a time gap");
    // The history offers a getter and a setter rather than a field, so the checkbox toggles a
    // local copy and a click passes it on.
    bool preserve = capture.waveform().history().preserves_previous_scans();
    if (ImGui::Checkbox("##preserve-scans", &preserve)) capture.waveform().history().keep_previous_scans(preserve);
    widgets::name_last_item("settings.preserve_scans");
    // Read again from the history, so the published value is what the history holds after the
    // click, not what the checkbox shows.
    widgets::name_value("settings.preserve_scans", capture.waveform().history().preserves_previous_scans() ? 1 : 0);

    label_cell("BSDL folder");
    ImGui::BeginGroup();
    const std::string browse = widgets::tr("Browse…");
    const ImGuiStyle& style = ImGui::GetStyle();
    // A negative width ends the field that far from the right edge, leaving room for the button on
    // the same line. With text 50 wide, padding 4 and spacing 8 the width is -(50 + 8 + 8) = -66.
    ImGui::SetNextItemWidth(-(ImGui::CalcTextSize(browse.c_str()).x + style.FramePadding.x * 2 + style.ItemSpacing.x));
    ImGui::InputText("##bsdl-folder", &settings.bsdl_folder);
    widgets::name_last_item("settings.bsdl_folder");
    // Publishes only whether a folder is set, as 1 or 0, and not the path itself.
    widgets::name_value("settings.bsdl_folder_named", settings.bsdl_folder.empty() ? 0 : 1);
    ImGui::SameLine();
    if (ImGui::Button((browse + "##bsdl-folder-browse").c_str())) capture.choose_bsdl_folder();
    widgets::name_last_item("settings.bsdl_folder.browse");
    note(note_colour,
         "BSDLs in this folder give the instruction-register length of the chain's other TAPs by their IDCODE, for "
         "cables that shift the whole chain (FTDI, OpenOCD).");
    ImGui::EndGroup();
}

}  // namespace qv::ui::pages::settings
