// The Agent MCP card: client choice, the instructions with the endpoint and the (masked) code,
// the copy, show and regenerate buttons, and the card's status and security note.
#include "ui/pages/agent/agent_page.h"

#include "app/agent/secret_text.h"
#include "app/view/agent_mcp_card.h"
#include "ui/widgets/button_width.h"
#include "ui/widgets/semibold_label.h"
#include "ui/widgets/text_colours.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "ui/widgets/wrap_row.h"

#include <cfloat>

namespace qv::ui::pages::agent {
namespace {

namespace view = app::view;

constexpr ImU32 CODE_TEXT = IM_COL32(227, 227, 227, 255);

// A monospace block in a dark rounded frame, `width` wide.
void command_code_box(std::string_view text, float width, const shell::UiFonts& fonts) {
    ImFont* font = fonts.monospace ? fonts.monospace : ImGui::GetFont();
    const float margin = 10;
    // Measured at the same wrap width the text is drawn with, or the frame would not match its
    // lines: a box 400 wide wraps at 380.
    const ImVec2 size = font->CalcTextSizeA(font->FontSize, FLT_MAX, width - 2 * margin, text.data(), text.data() + text.size());
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 end(at.x + width, at.y + size.y + 2 * margin);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // The draw list paints in call order, so the fill goes before the border and the text.
    draw->AddRectFilled(at, end, IM_COL32(13, 13, 13, 255), 6);
    draw->AddRect(at, end, IM_COL32(43, 43, 43, 255), 6, 0, 1);
    draw->AddText(font, font->FontSize, ImVec2(at.x + margin, at.y + margin), CODE_TEXT, text.data(), text.data() + text.size(),
                  width - 2 * margin);
    // Draw list calls do not move the layout cursor. This item reserves the frame's area, so what
    // follows lands below it and the name has an item to attach to.
    ImGui::Dummy(ImVec2(width, end.y - at.y));
    widgets::name_last_item("agent.mcp.code-box");
}

// Takes the text by value, so the string wiped is the function's own and the caller's snippet or
// temporary can be moved in. The clipboard still holds the text afterwards.
void copy_to_clipboard(std::string text) {
    ImGui::SetClipboardText(text.c_str());
    app::wipe_secret_text(text);
}

// Draws the buttons that act on the snippet and the code. Each button's width goes to the row
// before the button is drawn, so it is measured from the same translated label.
void button_row(app::AgentController& agent, std::uint16_t port, view::McpSnippet& snippet) {
    const app::AgentState& state = agent.state();
    const view::McpClientChoice& choice = view::mcp_client_choice(state.mcp_client);
    widgets::WrapRow row;

    const std::string copy = widgets::tr(choice.copy_button);
    row.next(widgets::button_width(copy));
    // The part after ## is not displayed but counts towards the widget's ID, which keeps buttons
    // with equal labels apart.
    if (ImGui::Button((copy + "##agent-mcp-copy").c_str())) {
        // Moves the string out, so the snippet's clipboard text must not be used again in this
        // frame except to be wiped.
        copy_to_clipboard(std::move(snippet.clipboard));
        agent.set_package_status(widgets::tr(choice.copied));
    }
    widgets::name_last_item("agent.mcp.copy");

    if (choice.kind == view::McpClientKind::OtherMcpClient) {
        const std::string test = widgets::tr("Copy curl Test");
        row.next(widgets::button_width(test));
        if (ImGui::Button((test + "##agent-mcp-curl").c_str())) {
            // Uses the token itself, whether or not the code is shown on screen.
            copy_to_clipboard(view::curl_connection_test(port, state.pairing->token()));
            agent.set_package_status(widgets::tr("MCP connection test command copied."));
        }
        widgets::name_last_item("agent.mcp.copy-test");
    }

    const std::string show = widgets::tr(state.mcp_code_visible ? "Hide code" : "Show code");
    row.next(widgets::button_width(show));
    // The code box was drawn before this row, so the switch shows from the next frame.
    if (ImGui::Button((show + "##agent-mcp-show").c_str())) agent.set_mcp_code_visible(!state.mcp_code_visible);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", widgets::tr("The access code is hidden by default; the copy buttons work without showing it.").c_str());
    widgets::name_last_item("agent.mcp.show");

    const std::string regenerate = widgets::tr("Regenerate code");
    row.next(widgets::button_width(regenerate));
    // The press is kept and acted on at the end, because the hover test and the name both refer to
    // the item drawn last. The copy buttons above have then finished with the present token.
    const bool regenerate_pressed = ImGui::Button((regenerate + "##agent-mcp-regenerate").c_str());
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", widgets::tr("Every agent using the old code is rejected right away.").c_str());
    widgets::name_last_item("agent.mcp.regenerate");
    if (regenerate_pressed) agent.regenerate_code();
}

}  // namespace

// Has three outcomes: an install button when the package is absent, a notice when pairing is
// missing, or the full card. Each early return pops the wrap position itself, and a new one must
// do the same.
void agent_mcp_panel(app::AgentController& agent, std::uint16_t port, float width, const shell::UiFonts& fonts) {
    const app::AgentState& state = agent.state();
    // Wrap positions count from the window's left side, not from the cursor: a card starting at 20
    // and 300 wide wraps at 320.
    const float wrap_at = ImGui::GetCursorPosX() + width;
    ImGui::PushTextWrapPos(wrap_at);
    ImGui::PushStyleColor(ImGuiCol_Text, widgets::kTitleText);
    widgets::semibold_label(fonts, 15, widgets::tr("Connect an agent on this computer"));
    ImGui::PopStyleColor();
    ImGui::Dummy(ImVec2(0, 4));
    if (!agent.package_installed()) {
        widgets::text_view(widgets::tr("Agent MCP is not installed."));
        if (ImGui::Button(widgets::tr("Install bundled package").c_str())) agent.install_package();
        widgets::name_last_item("agent.mcp.install");
        ImGui::PopTextWrapPos();
        return;
    }
    // The code below dereferences `pairing` for the token, so it must not be reached without one.
    if (!state.pairing) {
        widgets::text_view(widgets::tr("Agent MCP pairing settings are missing; remove and reinstall the package."));
        ImGui::PopTextWrapPos();
        return;
    }

    for (const auto& choice : view::MCP_CLIENT_CHOICES) {
        // Every choice but the first continues the line, which puts them in one row.
        if (choice.kind != view::MCP_CLIENT_CHOICES.front().kind) ImGui::SameLine();
        const std::string label = widgets::tr(choice.label) + "##agent-mcp-client-" + std::to_string(static_cast<int>(choice.kind));
        // A selectable with width 0 would take the rest of the line, so it gets its text width
        // plus 8.
        const ImVec2 size(ImGui::CalcTextSize(widgets::tr(choice.label).c_str()).x + 8, 0);
        if (ImGui::Selectable(label.c_str(), state.mcp_client == choice.kind, 0, size)) agent.choose_mcp_client(choice.kind);
        widgets::name_last_item("agent.mcp.client-" + std::to_string(static_cast<int>(choice.kind)));
    }
    // Built after the choice so that a click shows its client's text in the same frame.
    view::McpSnippet snippet = view::mcp_client_snippet(state.mcp_client, port, state.pairing->token(), state.mcp_code_visible);
    command_code_box(snippet.screen, width, fonts);
    ImGui::Dummy(ImVec2(0, 4));
    button_row(agent, port, snippet);
    // Wiped after the button row, which still reads the clipboard text. The screen text is
    // finished with as well, since the draw list holds glyph shapes rather than the string. An
    // early return added between building the snippet and here would skip both wipes.
    app::wipe_secret_text(snippet.clipboard);
    app::wipe_secret_text(snippet.screen);

    // Read after the buttons, so a status set by a click can appear in the same frame.
    const std::string& status = agent.package_status();
    if (!status.empty()) {
        widgets::coloured_text(widgets::kLabelText, status);
        widgets::name_last_item("agent.mcp.status");
    }
    widgets::coloured_text(widgets::kLabelText, widgets::tr("The verification code stays on this computer and is never written to the system log or "
                                              "to debug uploads. Only agents on this computer can connect; requests from other "
                                              "origins are refused."));
    ImGui::PopTextWrapPos();
}

}  // namespace qv::ui::pages::agent
