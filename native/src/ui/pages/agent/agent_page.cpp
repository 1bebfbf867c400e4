// The Agent tab's layout: status row, cards, conversation header, transcript and message box.
#include "ui/pages/agent/agent_page.h"

#include "app/agent/ai_debug_composer.h"
#include "app/view/agent_mcp_card.h"
#include "app/view/agent_tab.h"
#include "ui/shell/style_setup.h"
#include "ui/widgets/button_width.h"
#include "ui/widgets/semibold_label.h"
#include "ui/widgets/text_colours.h"
#include "ui/widgets/text_field.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "ui/widgets/wrap_row.h"

#include <algorithm>
#include <cmath>

namespace qv::ui::pages::agent {
namespace {

constexpr ImU32 BODY = IM_COL32(0xE3, 0xE3, 0xE3, 255);
constexpr ImU32 POSITIVE = IM_COL32(0x34, 0xD3, 0x99, 255);

void heading(const shell::UiFonts& fonts, float size, std::string_view text) {
    ImGui::PushStyleColor(ImGuiCol_Text, widgets::kTitleText);
    widgets::semibold_label(fonts, size, text);
    ImGui::PopStyleColor();
}

// Falls back to the current font when there is no small one, and repeats the test so that push and
// pop stay paired.
void small_text(const shell::UiFonts& fonts, ImU32 colour, std::string_view text) {
    if (fonts.small) ImGui::PushFont(fonts.small);
    widgets::coloured_text(colour, text);
    if (fonts.small) ImGui::PopFont();
}

// Shows the state gathered in `in` rather than asking the agent again, so the row agrees with the
// rest of the page in that frame.
void agent_status_row(const AgentPageInputs& in, const shell::UiFonts& fonts) {
    heading(fonts, 18, widgets::tr("Agent"));
    ImGui::SameLine(0, 12);
    const float line = ImGui::GetFrameHeight();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Reserves an 8 pixel wide slot as tall as a framed widget. The dot is painted from the
    // position saved before it: with a line of 20 its centre is 4 across and 10 down.
    ImGui::Dummy(ImVec2(8, line));
    ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(at.x + 4, at.y + line * 0.5f), 4, in.bridge_running ? POSITIVE : widgets::kLabelText);
    widgets::name_last_item("agent.status-dot");
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    widgets::coloured_text(BODY, widgets::tr(in.bridge_running ? "MCP server running" : "MCP server stopped"));
    // The name changes with the state, so the state can be told from the name without reading the
    // translated text.
    widgets::name_last_item(in.bridge_running ? "agent.server-running" : "agent.server-stopped");
    if (in.bridge_running) {
        ImGui::SameLine();
        if (fonts.monospace) ImGui::PushFont(fonts.monospace);
        widgets::coloured_text(widgets::kLabelText, app::view::mcp_endpoint_url(in.port));
        if (fonts.monospace) ImGui::PopFont();
    }
    ImGui::SameLine(0, 12);
    if (in.agent_connected) {
        widgets::coloured_text(POSITIVE, widgets::tr("AI connected"));
        widgets::name_last_item("agent.connected");
    } else {
        widgets::coloured_text(widgets::kLabelText, widgets::tr("No agent connected yet"));
        widgets::name_last_item("agent.not-connected");
    }
}

void conversation_header(app::AgentController& agent, bool chinese, const shell::UiFonts& fonts) {
    // Taken once, before the clear button, so the drawn tally and the named values agree; a click
    // on clear shows in the next frame's counts.
    const auto counts = app::view::conversation_counts(agent.state().ai_debug);
    const std::string title = widgets::tr("Conversation");
    const std::string note = widgets::tr("Shared with the connected agent and cleared when Quellmar Vorn closes.");
    // With 5 messages and 2 pending the English text starts with "5 messages" and ends with "2
    // awaiting reply".
    const std::string tally = i18n::translate_fill(chinese, "{count} messages \xE2\x80\xA2 {pending} awaiting reply",
                                                   {{"count", counts.messages}, {"pending", counts.awaiting_reply}});
    const std::string clear = widgets::tr("Clear local conversation");
    // Measures in the font that small_text draws with; the current font's width would give the row
    // a wrong size to place.
    const auto small_width = [&](const std::string& text) {
        return fonts.small ? fonts.small->CalcTextSizeA(fonts.small->FontSize, FLT_MAX, 0, text.c_str()).x : ImGui::CalcTextSize(text.c_str()).x;
    };
    widgets::WrapRow row(12);
    // The width is announced before the item is drawn, and it must be measured at the same size,
    // here 15, as the heading.
    row.next(widgets::semibold_width(fonts, 15, title));
    heading(fonts, 15, title);
    row.next(small_width(note));
    ImGui::AlignTextToFramePadding();
    small_text(fonts, widgets::kLabelText, note);
    row.next(small_width(tally));
    ImGui::AlignTextToFramePadding();
    small_text(fonts, widgets::kLabelText, tally);
    widgets::name_last_item("agent.conversation-counts");
    widgets::name_value("agent.messages", static_cast<double>(counts.messages));
    widgets::name_value("agent.awaiting-reply", static_cast<double>(counts.awaiting_reply));
    row.next(widgets::button_width(clear));
    if (ImGui::Button((clear + "##agent-clear").c_str())) agent.clear_ai_debug_conversation();
    widgets::name_last_item("agent.clear");
}

void transcript(const app::AgentController& agent) {
    const std::string& text = agent.state().ai_debug.transcript;
    if (text.empty()) {
        widgets::wrapped_coloured_text(widgets::kLabelText, widgets::tr("No messages yet. Once an agent is connected, describe the problem here; it reads "
                                                          "your message together with the status and the log."));
        widgets::name_last_item("agent.transcript-empty");
        return;
    }
    // Read-only and never focused: shown in a box of at least 14 rows that grows with its text,
    // each paragraph wrapped at the box's width so a long reply is read whole.
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    const float width = ImGui::GetContentRegionAvail().x;
    // ImGui takes a wrap width of zero or less as no wrapping, so a very narrow page is held at 1.
    const float wrap_width = std::max(width - padding.x * 2, 1.0f);
    // Sets the box's height. With 17 pixel lines the minimum is 14 rows, or 238; a text of 300.4
    // becomes 301 + 1 = 302, and padding of 3 above and below makes 308.
    const float text_height = ImGui::CalcTextSize(text.c_str(), text.c_str() + text.size(), false, wrap_width).y;
    // A pixel of room, so the box never scrolls itself and the wheel keeps moving the page.
    const float height = std::max(14.0f * ImGui::GetTextLineHeight(), std::ceil(text_height) + 1) + padding.y * 2;
    // The child takes its background and padding when it begins, so both are pushed before it. The
    // padding equals the one counted in the height, and the window flag is needed because a child
    // without a border otherwise ignores it.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, shell::grey(13));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
    ImGui::BeginChild("##agent-transcript", ImVec2(width, height), false,
                      ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar);
    // The cursor starts inside the padding, so the wrap width here matches the one used for
    // measuring.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap_width);
    // Drawn without formatting, so a percent sign in a message is plain text.
    ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
    ImGui::PopTextWrapPos();
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    // After the child has ended, the last item is the whole box rather than the text in it.
    widgets::name_last_item("agent.transcript");
}

// Draws the message box and the send button, which edit and send the text held by the agent. Both
// are disabled while the bridge is stopped.
void message_composer(app::AgentController& agent, bool bridge_running) {
    const std::string send = widgets::tr("Send to connected AI");
    const float send_width = widgets::button_width(send);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    ImGui::BeginDisabled(!bridge_running);
    // Leaves room for the button and the gap: of 400 available, a button of 120 and a gap of 8
    // leave 272. The box does not shrink below 60.
    ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - send_width - spacing, 60.0f));
    widgets::text_field("##agent-message", widgets::tr("Message to the agent").c_str(), agent.ai_debug_input());
    widgets::name_last_item("agent.message");
    // Enter ends the edit of a one-line box: the box loses focus in the frame the key is pressed.
    const bool entered = bridge_running && ImGui::IsItemDeactivated() &&
                         (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                          ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false));
    // The test for Enter comes before this point because it asks about the last item, which must
    // still be the message box.
    ImGui::SameLine();
    const bool clicked = ImGui::Button((send + "##agent-send").c_str(), ImVec2(send_width, 0));
    widgets::name_last_item("agent.send");
    ImGui::EndDisabled();
    // One call covers both ways of sending, so a click and Enter in the same frame send once.
    if (clicked || entered) agent.send_ai_debug_input();
}

}  // namespace

// Lays the page out from top to bottom. The port and running state come from `in`, while the
// conversation and its status are read from the agent as they are drawn.
void agent_tab_page(app::AgentController& agent, bool chinese, const AgentPageInputs& in, const shell::UiFonts& fonts) {
    ImGui::Dummy(ImVec2(0, 6));
    agent_status_row(in, fonts);
    ImGui::Dummy(ImVec2(0, 14));
    const float available = ImGui::GetContentRegionAvail().x;
    // A column width means both cards fit side by side; without one they are stacked at full
    // width.
    if (const auto left = app::view::agent_card_column_width(available)) {
        // A group makes the whole card one item, so SameLine places the second card beside it
        // instead of beside its last line.
        ImGui::BeginGroup();
        agent_mcp_panel(agent, in.port, *left, fonts);
        ImGui::EndGroup();
        ImGui::SameLine(0, app::view::AGENT_CARDS_GAP);
        ImGui::BeginGroup();
        agent_panel_summary(agent, fonts);
        ImGui::EndGroup();
    } else {
        agent_mcp_panel(agent, in.port, available, fonts);
        ImGui::Dummy(ImVec2(0, 14));
        agent_panel_summary(agent, fonts);
    }
    ImGui::Dummy(ImVec2(0, 14));
    ImGui::Separator();
    conversation_header(agent, chinese, fonts);
    // Checked after the header, so a change of status made by its clear button is seen in this
    // frame.
    if (!agent.state().ai_debug.status.empty()) {
        ImGui::PushTextWrapPos(0);
        widgets::text_view(agent.state().ai_debug.status);
        ImGui::PopTextWrapPos();
        widgets::name_last_item("agent.notice");
    }
    transcript(agent);
    ImGui::Dummy(ImVec2(0, 6));
    message_composer(agent, in.bridge_running);
}

// Gathers the inputs once per frame, draws the page in its own child window, and then trims the
// draft.
void agent_page(app::AgentController& agent, bool chinese, app::FrameContext& ctx, const shell::UiFonts& fonts) {
    const app::AgentState& state = agent.state();
    AgentPageInputs in;
    in.bridge_running = agent.running();
    // The bridge is dereferenced just while running; the default port stands in otherwise.
    in.port = in.bridge_running ? state.bridge->port() : app::view::AGENT_DEFAULT_PORT;
    // The bridge may be null, and then 0 is passed as the time of the last request.
    in.agent_connected = app::view::agent_connected(in.bridge_running, state.bridge ? state.bridge->last_mcp_request_ms() : 0,
                                                    ctx.now_unix_ms());
    // A size of 0 by 0 fills the space left in the parent. EndChild has to follow whatever
    // BeginChild returns.
    ImGui::BeginChild("native-agent-tab", ImVec2(0, 0), false, 0);
    agent_tab_page(agent, chinese, in, fonts);
    ImGui::EndChild();
    // Runs after the page, so text typed or pasted in this frame is already in the draft when it
    // is cut.
    qv::agent::ai_debug::truncate_utf8_4096(agent.ai_debug_input());
}

}  // namespace qv::ui::pages::agent
