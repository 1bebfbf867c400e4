// The Agent Bridge's lifetime: loading the pairing at start-up, starting the bridge when the
// package is installed and the agreement accepted, and stopping it.
#include "app/agent/agent_controller.h"

#include "app/agent/commands/command_roads.h"
#include "app/capture/capture_controller.h"
#include "app/model/model_controller.h"
#include "app/frame/ui_waker.h"
#include "app/packages/packages_controller.h"
#include "i18n/translate.h"

#include <atomic>

namespace qv::app {
namespace {

// Atomic, so it can be read and set from different threads without a lock. A new value counts from
// the next start_bridge(); a bridge already started was given its port in its options.
std::atomic<std::uint16_t> g_agent_port{agent::DEFAULT_AGENT_PORT};

}  // namespace

std::uint16_t agent_bridge_port() { return g_agent_port.load(); }
void set_agent_bridge_port_for_tests(std::uint16_t port) { g_agent_port.store(port); }

AgentController::AgentController(SharedServices& services, agent_commands::CommandTargets targets)
    : services_(services), targets_(targets) {}

// Withdraws the store view and waits for any reader still copying memory samples, so none of them
// works on the view once the controller is gone.
AgentController::~AgentController() { close_store_reads(); }

// Pins, source and segments are handed over with the snapshot so that an edge or timing request
// finds them all from one moment and need not touch the model or the waveform itself. With no
// devices in the model the pin list is empty and selected_device() is not called.
void AgentController::open_store_reads() {
    const ModelController& model = targets_.model;
    std::vector<model::Pin> pins = model.devices().empty() ? std::vector<model::Pin>{} : model.selected_device().pins;
    capture::Waveform& waveform = targets_.capture.waveform();
    state_.store_reads->open(waveform.history().snapshot_retained(), std::move(pins), waveform.source(), waveform.history().segments());
}

void AgentController::close_store_reads() { state_.store_reads->close(); }

// Hands the new handle to the caller, which must move it into state_.bridge; until then running()
// stays false. The hand-off calls wake_ui when a command is queued, because commands are carried
// out by a frame and an idle window might not draw one.
Result<std::unique_ptr<agent::AgentBridgeHandle>, platform::IoError> AgentController::start_bridge(const std::string& code) {
    agent::BridgeOptions options;
    options.port = agent_bridge_port();
    options.access_code = code;
    options.handoff.on_enqueue = wake_ui;
    return agent::AgentBridgeHandle::start(std::move(options));
}

// The package status doubles as the "already settled" mark: each path below the first check writes
// one, so a later call returns at once. While the extensions folder is unknown nothing is written,
// and the next call tries again.
void AgentController::settle_at_startup() {
    PackageStatus& package = targets_.packages[FeaturePackageId::AgentMcp];
    if (!package.status.empty() || !targets_.packages.extensions_folder()) return;
    if (!package.installed) {
        package.status = tr("Agent MCP is not installed.");
        return;
    }
    auto pairing = agent::load_or_create_mcp_connection(*targets_.packages.extensions_folder() / std::string(onboarding::AGENT_MCP_PACKAGE.id));
    if (!pairing) {
        package.status = i18n::translate_fill(services_.chinese(), "Agent MCP pairing settings cannot be read: {error}",
                                              {{"error", pairing.error().message()}});
        return;
    }
    // Kept before the agreement is looked at, so finish_start() can start the bridge later without
    // reading the connection file again.
    state_.pairing.emplace(std::move(pairing.value()));
    if (targets_.roads.agreement_pending()) {
        package.status = "Agent MCP is installed and will start after the user agreement is accepted.";
        return;
    }
    auto started = start_bridge(state_.pairing->token());
    if (!started) {
        package.status = i18n::translate_fill(services_.chinese(), "Agent MCP is installed but could not start: {error}",
                                              {{"error", started.error().text()}});
        return;
    }
    state_.bridge = std::move(started.value());
    package.status = tr("Agent MCP is installed and running on this computer.");
}

// Second chance after settle_at_startup(): starts the bridge if the package is installed and a
// pairing was loaded but nothing runs yet, then logs the outcome once per call. If the pairing
// could not be read, no start is tried and the status left earlier is what gets logged; a package
// that is not installed logs nothing.
void AgentController::finish_start() {
    PackageStatus& package = targets_.packages[FeaturePackageId::AgentMcp];
    if (!state_.bridge && package.installed && state_.pairing) {
        auto started = start_bridge(state_.pairing->token());
        if (started) {
            state_.bridge = std::move(started.value());
            package.status = "Agent MCP is installed and running locally.";
        } else {
            package.status = "Agent MCP is installed but could not start: " + started.error().text();
        }
    }
    if (state_.bridge) {
        services_.log(LogLevel::Success, "Agent MCP ready on http://127.0.0.1:" + std::to_string(state_.bridge->port()) + "/mcp.");
    } else if (package.installed) {
        services_.log(LogLevel::Error, package.status);
    }
}

// Also works when no bridge is running, since resetting an empty handle does nothing;
// regenerate_code() and on_exit() call it without checking.
void AgentController::stop_bridge() {
    // Waits for the listener thread (about one idle wait); connections finish on their own. A
    // report being finished is dropped unanswered.
    state_.reports->stop();
    // From here an edge or timing request gets no view, and read() returns empty when its wait
    // runs out, unless a later frame opens one again.
    close_store_reads();
    // A reply that came in goes out; the stopped reports' waiters hear that nothing will.
    forward_deferred_answers();
    state_.bridge.reset();
}

void AgentController::on_exit() { stop_bridge(); }

// The bridge goes first, so no listener still accepts a code whose pairing has been dropped.
// Without a pairing finish_start() does not start a bridge. Only the copy in memory is dropped
// here.
void AgentController::forget_pairing() {
    stop_bridge();
    state_.pairing.reset();
}

bool AgentController::package_installed() const { return targets_.packages.installed(FeaturePackageId::AgentMcp); }

const std::string& AgentController::package_status() const {
    return targets_.packages[FeaturePackageId::AgentMcp].status;
}

void AgentController::set_package_status(std::string text) {
    targets_.packages[FeaturePackageId::AgentMcp].status = std::move(text);
}

}  // namespace qv::app
