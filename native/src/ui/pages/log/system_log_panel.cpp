/*
 * Draws the headings of the expanded log, an optional trace panel and a scrolling child with the
 * newest activity rows. The window controller supplies the sequence number of a row to mark and a
 * request to scroll to it. Both are used while the rows are drawn, because ImGui scrolls to the
 * current cursor position. After the rows, the view follows the newest entry unless that request
 * was met.
 */
#include "ui/pages/log/system_log_panel.h"

#include "app/view/system_log.h"
#include "i18n/translate.h"
#include "ui/pages/cpu/cpu_package_page.h"
#include "ui/widgets/text_colours.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::pages::log {
namespace {

constexpr ImU32 FOCUS_FILL = IM_COL32(60, 60, 60, 255);

// Draws one entry as a time and a message on the same line. The tooltip belongs to the message,
// since the hover test looks at the last item.
void system_log_row(bool chinese, const activity::ActivityLogEntry& entry, bool focused, const shell::UiFonts& fonts) {
    if (focused) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // Drawn before the text, so the text lies on top of the fill.
        ImGui::GetWindowDrawList()->AddRectFilled(
            at, ImVec2(at.x + ImGui::GetContentRegionAvail().x, at.y + ImGui::GetTextLineHeightWithSpacing()), FOCUS_FILL, 2);
    }
    ImGui::PushFont(fonts.monospace);
    widgets::coloured_text(widgets::kLabelText, entry.time_text);
    ImGui::PopFont();
    ImGui::SameLine();
    const auto rgb = app::view::log_level_colour(entry.level);
    widgets::coloured_text(IM_COL32(rgb[0], rgb[1], rgb[2], 255), entry.message);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", i18n::translate_fill(chinese, "Log entry {sequence}", {{"sequence", entry.sequence}}).c_str());
}

}  // namespace

void system_log_body(const app::SharedServices& services, const app::CpuController& cpu, const app::CpuPackageContext& context,
                     app::WindowController& window, const shell::UiFonts& fonts) {
    const auto& log = services.activity().activity_log;
    ImGui::Separator();
    ImGui::PushFont(fonts.heading);
    widgets::coloured_text(widgets::kTitleText, widgets::tr("Engineering JTAG Trace & System Log"));
    ImGui::PopFont();
    if (!cpu.state().package.trace.events.empty()) cpu::cpu_jtag_events_panel(cpu, context, fonts, 135);
    ImGui::PushFont(fonts.heading);
    widgets::coloured_text(widgets::kTitleText, widgets::tr("Application Log"));
    ImGui::PopFont();
    ImGui::BeginChild("system-log-rows", ImVec2(0, 0), false);
    // Taken once, before the loop, because both the loop and the bottom rule after it need the
    // answer.
    const bool scroll_to_focus = window.take_log_scroll();
    bool focus_drawn = false;
    // Starts at an index computed from the entry count, so a long log does not have to be drawn
    // from its first entry.
    for (std::size_t i = app::view::first_shown_log_entry(log.entries.size()); i < log.entries.size(); ++i) {
        const bool focused = window.log_focus() == log.entries[i].sequence;
        system_log_row(services.chinese(), log.entries[i], focused, fonts);
        if (!focused) continue;
        focus_drawn = true;
        widgets::name_last_item("log.focus");
        // 0.5 puts the row in the middle of the view.
        if (scroll_to_focus) ImGui::SetScrollHereY(0.5f);
    }
    // Inside the child, so this is the visible area of the rows and not the full length of the
    // content.
    widgets::name_rect("log.rows", ImGui::GetWindowPos(),
                       ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x, ImGui::GetWindowPos().y + ImGui::GetWindowSize().y));
    // Stay at the newest row while the view is at the bottom, unless a line was just asked for.
    if (!(scroll_to_focus && focus_drawn) && ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
}

}  // namespace qv::ui::pages::log
