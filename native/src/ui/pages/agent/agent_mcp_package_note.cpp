// The Agent MCP package's card body in the Extensions window, below the package's header row:
// the endpoint, a pointer to the Agent tab and the security note.
#include "ui/pages/agent/agent_page.h"

#include "app/view/agent_mcp_card.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/named_button.h"
#include "ui/widgets/widget_names.h"

namespace qv::ui::pages::agent {

// Draws nothing unless the package is installed. A click sets `open_agent_tab` to true and no path
// here sets it back to false, so clearing it is up to the caller.
void agent_mcp_package_note(const app::AgentController& agent, bool& open_agent_tab, const shell::UiFonts& fonts) {
    if (!agent.package_installed()) return;
    ImGui::Separator();
    // Wraps the text at the right edge of the content area. The early return stands before this
    // push, so the pop at the end matches it.
    ImGui::PushTextWrapPos(0);
    ImGui::AlignTextToFramePadding();
    widgets::text_view(widgets::tr("MCP endpoint (this computer only)"));
    ImGui::SameLine();
    // Without a monospace font the current one stays in use; the pop repeats the test to keep
    // ImGui's font stack balanced.
    if (fonts.monospace) ImGui::PushFont(fonts.monospace);
    // The bridge is read just while the agent is running; otherwise the address shows the default
    // port.
    const std::uint16_t port = agent.running() ? agent.state().bridge->port() : app::view::AGENT_DEFAULT_PORT;
    widgets::text_view(app::view::mcp_endpoint_url(port));
    if (fonts.monospace) ImGui::PopFont();

    if (fonts.small) ImGui::PushFont(fonts.small);
    widgets::text_view(widgets::tr("Connection commands for Claude Code, Antigravity and other agents, the verification code and the "
                                   "conversation are in the Agent tab."));
    if (fonts.small) ImGui::PopFont();
    if (widgets::named_button("Open the Agent tab", "agent-package-open", "extensions.agent.open-tab"))
        open_agent_tab = true;
    if (fonts.small) ImGui::PushFont(fonts.small);
    widgets::text_view(widgets::tr("Only local agents can connect; the access code is never written to the system log or debug "
                                   "reports. Cross-computer access needs an extra HTTPS/OAuth relay. The CLI is kept only as a "
                                   "development/rescue compatibility layer."));
    if (fonts.small) ImGui::PopFont();
    ImGui::PopTextWrapPos();
}

}  // namespace qv::ui::pages::agent
