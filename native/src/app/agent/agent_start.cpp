// MainApp's Agent Bridge lifetime: loading the pairing at start-up, starting the bridge when
// the package is installed and the agreement accepted, and stopping it.
#include "app/main_app.h"

#include "app/agent/agent_operations.h"
#include "app/frame/ui_waker.h"
#include "i18n/translate.h"

#include <atomic>

namespace qv::app {
namespace {

std::atomic<std::uint16_t> g_agent_port{agent::DEFAULT_AGENT_PORT};

}  // namespace

std::uint16_t agent_bridge_port() { return g_agent_port.load(); }
void set_agent_bridge_port_for_tests(std::uint16_t port) { g_agent_port.store(port); }

Result<std::unique_ptr<agent::AgentBridgeHandle>, platform::IoError> start_agent_bridge(MainApp& app, const std::string& code) {
    agent::BridgeOptions options;
    options.port = agent_bridge_port();
    options.access_code = code;
    options.handoff.on_enqueue = wake_ui;
    return agent::AgentBridgeHandle::start(std::move(options));
}

void settle_agent_mcp_at_startup(MainApp& app) {
    PackageStatus& package = app.packages()[FeaturePackageId::AgentMcp];
    if (!package.status.empty() || !app.packages().extensions_folder()) return;
    if (!package.installed) {
        package.status = app.tr("Agent MCP is not installed.");
        return;
    }
    auto pairing = agent::load_or_create_mcp_connection(*app.packages().extensions_folder() / std::string(onboarding::AGENT_MCP_PACKAGE.id));
    if (!pairing) {
        package.status = i18n::translate_fill(app.chinese(), "Agent MCP pairing settings cannot be read: {error}",
                                              {{"error", pairing.error().message()}});
        return;
    }
    app.agent.pairing.emplace(std::move(pairing.value()));
    if (app.onboarding.agreement_pending) {
        package.status = "Agent MCP is installed and will start after the user agreement is accepted.";
        return;
    }
    auto started = start_agent_bridge(app, app.agent.pairing->token());
    if (!started) {
        package.status = i18n::translate_fill(app.chinese(), "Agent MCP is installed but could not start: {error}",
                                              {{"error", started.error().text()}});
        return;
    }
    app.agent.bridge = std::move(started.value());
    package.status = app.tr("Agent MCP is installed and running on this computer.");
}

void finish_agent_mcp_start(MainApp& app) {
    PackageStatus& package = app.packages()[FeaturePackageId::AgentMcp];
    if (!app.agent.bridge && package.installed && app.agent.pairing) {
        auto started = start_agent_bridge(app, app.agent.pairing->token());
        if (started) {
            app.agent.bridge = std::move(started.value());
            package.status = "Agent MCP is installed and running locally.";
        } else {
            package.status = "Agent MCP is installed but could not start: " + started.error().text();
        }
    }
    if (app.agent.bridge) {
        app.services().log(LogLevel::Success, "Agent MCP ready on http://127.0.0.1:" + std::to_string(app.agent.bridge->port()) + "/mcp.");
    } else if (package.installed) {
        app.services().log(LogLevel::Error, package.status);
    }
}

void stop_agent_bridge(MainApp& app) {
    // Waits for the listener thread (about one idle wait); connections finish on their own. A
    // report being finished is dropped unanswered.
    app.agent.reports->stop();
    app.agent.bridge.reset();
}

}  // namespace qv::app
