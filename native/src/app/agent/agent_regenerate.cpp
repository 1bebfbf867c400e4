// "Regenerate code" of the Agent MCP card: the bridge stops, a new access code replaces the old
// one in memory and in connection.json, and the bridge restarts with it, so every agent holding
// the old code is refused from then on. The code itself never reaches a message or the log.
#include "app/main_app.h"

#include "app/agent/agent_operations.h"
#include "i18n/translate.h"
#include "platform/zero_fill.h"

namespace qv::app {

void regenerate_agent_mcp_code(MainApp& app) {
    app.agent.mcp_code_visible = false;
    // No connection is accepted from here until the bridge runs with the new code.
    stop_agent_bridge(app);
    if (!app.agent.pairing) {
        report_agent_mcp(app, LogLevel::Error, app.tr("Agent MCP pairing settings are missing; remove and reinstall the package."));
        return;
    }
    auto token = agent::generate_mcp_token();
    if (!token) {
        report_agent_mcp(app, LogLevel::Error, i18n::translate_fill(app.chinese(), "Updating the access code failed: {error}",
                                                                       {{"error", token.error().message()}}));
        return;
    }
    app.agent.pairing->replace_token(std::move(token.value()));
    platform::zero_fill(token.value());
    if (auto written = agent::write_mcp_connection(*app.agent.pairing); !written) {
        report_agent_mcp(app, LogLevel::Error, i18n::translate_fill(app.chinese(), "Updating the access code failed: {error}",
                                                                       {{"error", written.error().message()}}));
        return;
    }
    std::string code = app.agent.pairing->token();
    auto started = start_agent_bridge(app, code);
    platform::zero_fill(code);
    if (!started) {
        report_agent_mcp(app, LogLevel::Error,
                                 i18n::translate_fill(app.chinese(), "Access code updated, but Agent MCP could not restart: {error}",
                                                      {{"error", started.error().text()}}));
        return;
    }
    app.agent.bridge = std::move(started.value());
    report_agent_mcp(app, LogLevel::Success, app.tr("Agent MCP access code updated; every agent using the old code is now rejected."));
}

}  // namespace qv::app
