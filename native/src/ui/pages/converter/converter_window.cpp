/*
 * Draws the Waveform Converter window: an offline file conversion on top and an export of the
 * current waveform below. Clicks on its buttons do no work while drawing; they set flags in one
 * request object, which goes to the converter once the window is finished. The name filter and
 * output format are instead written directly to the converter, which also supplies the source, its
 * path, the status and whether a job is running. A running job disables the filter, the source
 * choice and the convert button.
 */
#include "ui/pages/converter/converter_window.h"

#include "app/view/converter_window.h"
#include "waveform/capture_status.h"
#include "ui/widgets/text_field.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

#include <algorithm>

namespace qv::ui::pages::converter {
namespace {

using convert::ConversionFormat;

constexpr ImU32 WARNING_YELLOW = IM_COL32(255, 255, 0, 255);
constexpr float WINDOW_WIDTH = 620;
// Tall enough for a source's summary, its warnings and the export section without scrolling.
constexpr float WINDOW_HEIGHT = 760;
// Used as the window's first offset from the top left corner and as the space kept above and below
// it.
constexpr float SCREEN_MARGIN = 60;

// Takes the untranslated text and translates it here. Passing it through "%s" keeps a percent sign
// in the text from being read as a format.
void small_text(const shell::UiFonts& fonts, std::string_view text) {
    if (fonts.small) ImGui::PushFont(fonts.small);
    ImGui::TextWrapped("%s", widgets::tr(text).c_str());
    if (fonts.small) ImGui::PopFont();
}

// Like `small_text`, falls back to the current font when its own is absent, with the same test
// guarding push and pop.
void heading(const shell::UiFonts& fonts, std::string_view text) {
    if (fonts.heading) ImGui::PushFont(fonts.heading);
    widgets::text_view(widgets::tr(text));
    if (fonts.heading) ImGui::PopFont();
}

void output_choice(app::ConverterController& converter) {
    ImGui::AlignTextToFramePadding();
    widgets::text_view(widgets::tr("Output:"));
    for (const ConversionFormat format : {ConversionFormat::NativeRecording, ConversionFormat::Csv, ConversionFormat::Vcd}) {
        ImGui::SameLine();
        const std::string text(formats::waveform_format(format).label);
        // A Selectable normally fills the rest of the line; giving it the text's size lets the
        // three choices sit side by side. With no format chosen yet, none is highlighted.
        if (ImGui::Selectable(text.c_str(), converter.format == format, 0, ImGui::CalcTextSize(text.c_str())))
            converter.format = format;
        widgets::name_last_item("converter.output." + std::string(app::view::converter_output_extension(format)));
    }
}

// Shows what was read from the chosen source, with warnings for the selected output, and offers
// the conversion. Without a source it draws nothing, so there is no convert button either.
void source_details(bool chinese, app::ConverterController& converter, app::ConverterRequests& requests) {
    const auto& source = converter.source();
    if (!source) return;
    widgets::text_view(app::view::converter_source_summary(*source, chinese));
    widgets::name_last_item("converter.summary");
    ImGui::PushTextWrapPos(0);
    // Before a format is chosen the warnings are those for a native recording. They are asked for
    // again each frame, so they follow a change of format at once.
    for (const auto& warning : app::view::converter_warnings(*source, converter.format.value_or(ConversionFormat::NativeRecording), chinese)) {
        ImGui::PushStyleColor(ImGuiCol_Text, WARNING_YELLOW);
        ImGui::TextWrapped("%s", warning.c_str());
        ImGui::PopStyleColor();
    }
    ImGui::PopTextWrapPos();
    ImGui::BeginDisabled(converter.job_running());
    if (ImGui::Button(widgets::tr("Convert to new file…").c_str())) requests.convert = true;
    ImGui::EndDisabled();
    widgets::name_last_item("converter.convert");
}

void file_conversion(bool chinese, app::ConverterController& converter, app::ConverterRequests& requests,
                     const shell::UiFonts& fonts) {
    heading(fonts, ".QM ↔ .CSV ↔ .VCD");
    ImGui::TextWrapped("%s", widgets::tr("Offline file conversion. Does not connect to hardware or replace the current capture.").c_str());

    // The filter cannot be edited during a job; it matters when a VCD source is chosen, as the
    // note below it tells the user.
    ImGui::BeginDisabled(converter.job_running());
    ImGui::TextWrapped("%s", widgets::tr("VCD name filter (optional, comma-separated name fragments):").c_str());
    ImGui::SetNextItemWidth(-1);
    widgets::text_field("##converter-vcd-filter", "", converter.vcd_name_filter);
    widgets::name_last_item("converter.filter");
    small_text(fonts, "Empty = all signals. Applies when choosing a VCD source; selected count and warnings are shown below.");
    ImGui::EndDisabled();

    ImGui::BeginDisabled(converter.job_running());
    if (ImGui::Button(widgets::tr("Choose source file…").c_str())) requests.choose_source = true;
    ImGui::EndDisabled();
    widgets::name_last_item("converter.choose_source");
    // The path is shown as soon as there is one, independent of the source details below, which
    // need a source as well.
    if (const auto& path = converter.source_path()) {
        widgets::text_view(path->string());
        widgets::name_last_item("converter.source_path");
    }
    output_choice(converter);
    source_details(chinese, converter, requests);
    small_text(fonts,
               "0/1/X/Z and exact timestamps are preserved. CSV requires a time-unit column. Existing files are never overwritten. "
               "Blank cells are errors, not Z.");
    // The status is fetched once and takes up a line just when it has text.
    if (const std::string status = converter.status(chinese); !status.empty()) {
        ImGui::TextWrapped("%s", status.c_str());
        widgets::name_last_item("converter.status");
    }
}

// Exports the waveform passed in, not the file chosen above. It uses its own two request flags and
// does not look at the converter's job or format.
void current_view_export(const capture::Waveform& waveform, app::ConverterRequests& requests, const shell::UiFonts& fonts) {
    // This count fills the "Samples" row and also decides whether the export buttons work.
    const std::uint64_t samples = waveform::retained_sample_count(waveform.history());
    ImGui::Separator();
    heading(fonts, "Convert the current .QM waveform");
    ImGui::TextWrapped("%s", widgets::tr("Use Load .QM on the main toolbar before converting a saved recording.").c_str());
    ImGui::Dummy(ImVec2(0, 6));
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(14, 6));
    if (ImGui::BeginTable("waveform_converter_source", 2)) {
        const std::pair<const char*, std::string> rows[] = {{"Source", waveform.source()}, {"Samples", std::to_string(samples)}};
        for (const auto& [caption, value] : rows) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            widgets::text_view(widgets::tr(caption));
            ImGui::TableNextColumn();
            // Wrapped in its column: a converted recording's source names its whole origin.
            if (fonts.monospace) ImGui::PushFont(fonts.monospace);
            ImGui::PushTextWrapPos(0.0f);
            widgets::text_view(value);
            ImGui::PopTextWrapPos();
            if (fonts.monospace) ImGui::PopFont();
        }
        // ImGui wants EndTable just when BeginTable returned true, unlike End for a window.
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    ImGui::Dummy(ImVec2(0, 6));
    small_text(fonts,
               "Legacy current-view export: visible signals only, whole-microsecond 0/1/Z data; VCD starts at zero. Use file "
               "conversion above for exact timestamps, X/Z and all recorded signals.");
    ImGui::Dummy(ImVec2(0, 10));
    // With no retained samples both buttons are greyed out, and the note after them gives the
    // reason.
    ImGui::BeginDisabled(samples == 0);
    if (ImGui::Button(widgets::tr("Export .CSV").c_str())) requests.legacy_csv = true;
    widgets::name_last_item("converter.export_csv");
    ImGui::SameLine();
    if (ImGui::Button(widgets::tr("Export .VCD").c_str())) requests.legacy_vcd = true;
    widgets::name_last_item("converter.export_vcd");
    ImGui::EndDisabled();
    if (samples == 0) small_text(fonts, "No waveform is loaded. Load a .QM recording first.");
}

}  // namespace

void converter_window(app::ConverterController& converter, const capture::Waveform& current, bool chinese, const shell::UiFonts& fonts) {
    // When the converter declines the frame, nothing is drawn and no requests are run.
    if (!converter.begin_frame()) return;
    app::ConverterRequests requests;
    bool open = true;
    // Shrinks the first height to fit low displays: a height of 720 gives 720 - 120 = 600, while
    // 1080 would allow 960 and so keeps 760.
    const float height = std::min(WINDOW_HEIGHT, ImGui::GetIO().DisplaySize.y - 2 * SCREEN_MARGIN);
    // Position and size apply at the window's first appearance in a run; its settings are not
    // saved, so a later run starts from them again.
    ImGui::SetNextWindowPos(ImVec2(SCREEN_MARGIN, SCREEN_MARGIN), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(WINDOW_WIDTH, height), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Waveform Converter", &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        widgets::name_rect("converter.window", pos, ImVec2(pos.x + size.x, pos.y + size.y));
        file_conversion(chinese, converter, requests, fonts);
        current_view_export(current, requests, fonts);
    }
    ImGui::End();
    // Stored before the requests run; a request made in the same frame as the close click is still
    // handed over.
    converter.window_open = open;
    // Run after End, so the whole window was drawn from the state before the requests. It is
    // called in each drawn frame, also when no flag is set.
    converter.run_requests(requests);
}

}  // namespace qv::ui::pages::converter
