// Installing the bundled Agent MCP package: the install record, the pairing settings (an
// existing valid code is reused) and the start of the bridge, each outcome reported to the
// package's status, the status line and the activity log.
#include "app/agent/agent_controller.h"

#include "app/packages/packages_controller.h"
#include "i18n/translate.h"
#include "onboarding/installed_extension.h"

namespace qv::app {

void AgentController::report(LogLevel level, std::string message) {
    targets_.packages.report(FeaturePackageId::AgentMcp, level, std::move(message));
}

void AgentController::install_package() {
    if (!targets_.packages.extensions_folder()) {
        report(LogLevel::Error, tr("Agent MCP package install location is unavailable."));
        return;
    }
    const std::filesystem::path folder = *targets_.packages.extensions_folder();
    const bool chinese = services_.chinese();
    const std::string_view id = onboarding::AGENT_MCP_PACKAGE.id;
    if (auto written = onboarding::write_installed_extension_record(folder, id, AGENT_MCP_PACKAGE_VERSION); !written) {
        report(LogLevel::Error, i18n::translate_fill(chinese, "Agent MCP package install failed: {error}",
                                                     {{"error", written.error().message()}}));
        return;
    }
    targets_.packages[FeaturePackageId::AgentMcp].installed = true;
    auto pairing = agent::load_or_create_mcp_connection(folder / std::string(id));
    if (!pairing) {
        report(LogLevel::Error, i18n::translate_fill(chinese, "Creating the Agent MCP pairing settings failed: {error}",
                                                     {{"error", pairing.error().message()}}));
        return;
    }
    // The running bridge holds the port: it stops before the new one binds.
    stop_bridge();
    auto started = start_bridge(pairing.value().token());
    if (!started) {
        state_.pairing.emplace(std::move(pairing.value()));
        report(LogLevel::Error, i18n::translate_fill(chinese, "Agent MCP is installed but could not start: {error}",
                                                     {{"error", started.error().text()}}));
        return;
    }
    state_.bridge = std::move(started.value());
    state_.pairing.emplace(std::move(pairing.value()));
    report(LogLevel::Success,
           i18n::translate_fill(chinese, "Agent MCP v{AGENT_MCP_BUNDLED_PACKAGE_VERSION} installed; endpoint http://127.0.0.1:{port}/mcp.",
                                {{"AGENT_MCP_BUNDLED_PACKAGE_VERSION", std::string(AGENT_MCP_PACKAGE_VERSION)},
                                 {"port", std::to_string(state_.bridge->port())}}));
}

}  // namespace qv::app
