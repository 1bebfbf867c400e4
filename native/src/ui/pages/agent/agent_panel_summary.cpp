// The Agent tab's summary: what a connected agent can do, and its recent commands with their age.
#include "ui/pages/agent/agent_page.h"

#include "app/view/agent_panel_summary.h"
#include "ui/widgets/semibold_label.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

namespace qv::ui::pages::agent {
namespace {

namespace view = app::view;

// Takes three channels and sets alpha to 255, so summary text is drawn opaque.
ImU32 rgb(const view::Rgb& c) { return IM_COL32(c[0], c[1], c[2], 255); }

}  // namespace

// Puts the coloured age and the plain text on one line. Without a monospace font the age uses the
// current font; push and pop share the same test, which keeps ImGui's font stack balanced.
void recent_command_row(std::string_view text, std::chrono::nanoseconds age, ImU32 colour, const shell::UiFonts& fonts) {
    if (fonts.monospace) ImGui::PushFont(fonts.monospace);
    widgets::coloured_text(colour, view::agent_age_field(age));
    if (fonts.monospace) ImGui::PopFont();
    ImGui::SameLine();
    widgets::text_view(text);
}

void agent_panel_summary(const app::AgentController& agent, const shell::UiFonts& fonts) {
    const app::AgentState& state = agent.state();
    // Wrapped at the page's right edge, so that a narrow window never cuts a line off.
    ImGui::PushTextWrapPos(0);
    ImGui::PushStyleColor(ImGuiCol_Text, rgb(view::AGENT_SUMMARY_HEADING_COLOUR));
    widgets::semibold_label(fonts, view::AGENT_SUMMARY_HEADING_SIZE, widgets::tr(view::AGENT_SUMMARY_HEADING));
    ImGui::PopStyleColor();
    ImGui::Dummy(ImVec2(0, view::AGENT_SUMMARY_GAP_AFTER_HEADING));
    for (const std::string_view capability : view::AGENT_SUMMARY_CAPABILITIES)
        widgets::text_view(std::string(view::AGENT_SUMMARY_BULLET) + widgets::tr(capability));
    widgets::coloured_text(rgb(view::AGENT_SUMMARY_GREY), widgets::tr(view::AGENT_SUMMARY_NOTE));
    ImGui::Dummy(ImVec2(0, view::AGENT_SUMMARY_GAP_BEFORE_RECENT));
    widgets::text_view(widgets::tr(view::AGENT_RECENT_HEADING));
    // Read once, so the ages of the whole list are measured from the same instant.
    const auto now = state.clock();
    if (state.recent_agent_activities.empty()) {
        widgets::coloured_text(rgb(view::AGENT_SUMMARY_GREY), widgets::tr(view::AGENT_NO_COMMANDS));
        // This early return skips the pop at the end, so it has to undo the wrap push itself.
        ImGui::PopTextWrapPos();
        return;
    }
    for (const auto& activity : state.recent_agent_activities) {
        // An activity stamped at or after `now` gets age zero, never a negative one: a stamp 300
        // ms ahead gives 0, one 2 s behind gives 2,000,000,000 ns.
        const auto age = activity.at >= now ? std::chrono::nanoseconds::zero()
                                             : std::chrono::duration_cast<std::chrono::nanoseconds>(now - activity.at);
        recent_command_row(view::agent_activity_text(activity), age, rgb(view::AGENT_SUMMARY_GREY), fonts);
    }
    // Reached with at least one activity, so the named count is never 0; an empty list names no
    // value.
    widgets::name_value("agent.recent-commands", static_cast<double>(state.recent_agent_activities.size()));
    ImGui::PopTextWrapPos();
}

}  // namespace qv::ui::pages::agent
