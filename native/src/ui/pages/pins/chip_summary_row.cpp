/*
 * Gathers the capture state and device data into plain inputs, lets chip_summary turn them into
 * texts and a colour, and lays these out as one wrapping row. Each text is measured just before it
 * is drawn, in the font it will use.
 */
#include "ui/pages/pins/chip_summary_row.h"

#include "app/view/chip_summary.h"
#include "ui/pages/waveform_view/im_colour.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/wrap_row.h"

#include <imgui.h>

namespace qv::ui::pages::pins {

using waveform_view::im_colour;

void chip_summary_panel(const app::CaptureController& capture, const std::optional<std::string>& replay_file, bool chinese,
                        const model::JtagDevice& device, const app::ChipCounts& counts, const shell::UiFonts& fonts) {
    app::view::ChipSummaryInputs in;
    in.counts = counts;
    // This one count feeds both the capture state and has_data, so the two cannot disagree within
    // a frame.
    const std::uint64_t retained = waveform::retained_sample_count(capture.waveform().history());
    in.capture = waveform::capture_state({capture.state().scan_running, capture.waveform().source(), retained});
    in.replay_file = replay_file;
    in.has_data = retained != 0;
    // A device without a sample instruction leaves the field at its default.
    if (device.sample_instruction) in.sample_instruction = device.sample_instruction->name;
    const auto summary = app::view::chip_summary(in, chinese);

    widgets::WrapRow row(12);
    // Pushed before CalcTextSize: measured in the default font, the name's width would be wrong
    // and the row could wrap at the wrong place.
    ImGui::PushFont(fonts.heading);
    row.next(ImGui::CalcTextSize(device.name.c_str()).x);
    ImGui::AlignTextToFramePadding();
    widgets::text_view(device.name);
    ImGui::PopFont();

    row.next(ImGui::CalcTextSize(summary.counts.c_str()).x);
    ImGui::AlignTextToFramePadding();
    widgets::text_view(summary.counts);

    row.next(ImGui::CalcTextSize(summary.capture_label.c_str()).x);
    ImGui::AlignTextToFramePadding();
    widgets::coloured_text(im_colour(summary.capture_colour), summary.capture_label);

    ImGui::PushFont(fonts.small);
    row.next(ImGui::CalcTextSize(summary.instruction.c_str()).x);
    ImGui::AlignTextToFramePadding();
    widgets::text_view(summary.instruction);
    ImGui::PopFont();
    // PopFont adds no item, so this still tests the instruction text, while the tooltip appears in
    // the regular font.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", widgets::tr(app::view::kObserveOnlyTooltip).c_str());
}

}  // namespace qv::ui::pages::pins
