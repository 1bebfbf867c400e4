// Installing the bundled Agent MCP package: the install record, the pairing settings (an
// existing valid code is reused) and the start of the bridge, each outcome reported to the
// package's status, the status line and the activity log.
#include "app/main_app.h"

#include "app/agent/agent_operations.h"
#include "app/packages/packages_controller.h"
#include "i18n/translate.h"
#include "onboarding/installed_extension.h"

namespace qv::app {

void report_agent_mcp(MainApp& app, LogLevel level, std::string message) {
    app.packages().report(FeaturePackageId::AgentMcp, level, std::move(message));
}

void install_agent_mcp_package(MainApp& app) {
    if (!app.packages().extensions_folder()) {
        report_agent_mcp(app, LogLevel::Error, app.tr("Agent MCP package install location is unavailable."));
        return;
    }
    const std::string_view id = onboarding::AGENT_MCP_PACKAGE.id;
    if (auto written = onboarding::write_installed_extension_record(*app.packages().extensions_folder(), id, AGENT_MCP_PACKAGE_VERSION); !written) {
        report_agent_mcp(app, LogLevel::Error, i18n::translate_fill(app.chinese(), "Agent MCP package install failed: {error}",
                                                               {{"error", written.error().message()}}));
        return;
    }
    app.packages()[FeaturePackageId::AgentMcp].installed = true;
    auto pairing = agent::load_or_create_mcp_connection(*app.packages().extensions_folder() / std::string(id));
    if (!pairing) {
        report_agent_mcp(app, LogLevel::Error, i18n::translate_fill(app.chinese(), "Creating the Agent MCP pairing settings failed: {error}",
                                                               {{"error", pairing.error().message()}}));
        return;
    }
    // The running bridge holds the port: it stops before the new one binds.
    stop_agent_bridge(app);
    auto started = start_agent_bridge(app, pairing.value().token());
    if (!started) {
        app.agent.pairing.emplace(std::move(pairing.value()));
        report_agent_mcp(app, LogLevel::Error, i18n::translate_fill(app.chinese(), "Agent MCP is installed but could not start: {error}",
                                                               {{"error", started.error().text()}}));
        return;
    }
    app.agent.bridge = std::move(started.value());
    app.agent.pairing.emplace(std::move(pairing.value()));
    report_agent_mcp(app, LogLevel::Success,
                     i18n::translate_fill(app.chinese(), "Agent MCP v{AGENT_MCP_BUNDLED_PACKAGE_VERSION} installed; endpoint http://127.0.0.1:{port}/mcp.",
                                          {{"AGENT_MCP_BUNDLED_PACKAGE_VERSION", std::string(AGENT_MCP_PACKAGE_VERSION)},
                                           {"port", std::to_string(app.agent.bridge->port())}}));
}

}  // namespace qv::app
