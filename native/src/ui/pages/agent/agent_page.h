#pragma once
// The Agent tab: the bridge's status row, the Agent MCP card beside (or above) the summary of
// what an agent can do, and the local AI Debug conversation with its message box.

#include "app/agent/agent_controller.h"
#include "app/frame/frame_context.h"
#include "ui/shell/font_setup.h"

#include <chrono>
#include <cstdint>
#include <string_view>

namespace qv::ui::pages::agent {

// What the page's creator works out each frame.
struct AgentPageInputs {
    bool bridge_running = false;
    std::uint16_t port = 18080;  // the running bridge's, else the default
    bool agent_connected = false;
};

// The tab's scroll area and, after it, the message box's 4096-byte cut.
// `chinese`: the window shows Traditional Chinese.
void agent_page(app::AgentController& agent, bool chinese, app::FrameContext& ctx, const shell::UiFonts& fonts);
void agent_tab_page(app::AgentController& agent, bool chinese, const AgentPageInputs& in, const shell::UiFonts& fonts);

// The parts, each in its own file.
// The card in a column `width` points wide starting at the cursor.
void agent_mcp_panel(app::AgentController& agent, std::uint16_t port, float width, const shell::UiFonts& fonts);
void agent_panel_summary(const app::AgentController& agent, const shell::UiFonts& fonts);
// The Agent MCP package's card body in the Extensions window (below its header row); "Open the
// Agent tab" sets `open_agent_tab` for the window to act on.
void agent_mcp_package_note(const app::AgentController& agent, bool& open_agent_tab, const shell::UiFonts& fonts);
void recent_command_row(std::string_view text, std::chrono::nanoseconds age, ImU32 colour, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::agent
