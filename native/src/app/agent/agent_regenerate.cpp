// "Regenerate code" of the Agent MCP card: the bridge stops, a new access code replaces the old
// one in memory and in connection.json, and the bridge restarts with it, so every agent holding
// the old code is refused from then on. The code itself never reaches a message or the log.
#include "app/agent/agent_controller.h"

#include "i18n/translate.h"
#include "platform/zero_fill.h"

namespace qv::app {

void AgentController::regenerate_code() {
    state_.mcp_code_visible = false;
    // No connection is accepted from here until the bridge runs with the new code.
    stop_bridge();
    if (!state_.pairing) {
        report(LogLevel::Error, tr("Agent MCP pairing settings are missing; remove and reinstall the package."));
        return;
    }
    const bool chinese = services_.chinese();
    auto token = agent::generate_mcp_token();
    if (!token) {
        report(LogLevel::Error, i18n::translate_fill(chinese, "Updating the access code failed: {error}",
                                                     {{"error", token.error().message()}}));
        return;
    }
    state_.pairing->replace_token(std::move(token.value()));
    platform::zero_fill(token.value());
    if (auto written = agent::write_mcp_connection(*state_.pairing); !written) {
        report(LogLevel::Error, i18n::translate_fill(chinese, "Updating the access code failed: {error}",
                                                     {{"error", written.error().message()}}));
        return;
    }
    std::string code = state_.pairing->token();
    auto started = start_bridge(code);
    platform::zero_fill(code);
    if (!started) {
        report(LogLevel::Error, i18n::translate_fill(chinese, "Access code updated, but Agent MCP could not restart: {error}",
                                                     {{"error", started.error().text()}}));
        return;
    }
    state_.bridge = std::move(started.value());
    report(LogLevel::Success, tr("Agent MCP access code updated; every agent using the old code is now rejected."));
}

}  // namespace qv::app
