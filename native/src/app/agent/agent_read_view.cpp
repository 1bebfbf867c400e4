/*
 * Answers agents' read-only requests from a view prepared in advance instead of running each one
 * as a frame command. build_agent_read_view gathers the controllers' state into one constant,
 * shared object, which AgentController::publish_reads hands to the bridge; the preceding view is
 * passed in so that an unchanged log tail can be shared. answer() works from that state alone,
 * except that edge and timing requests also read the waveform store under a time limit. An empty
 * answer leaves the request to the frame.
 */
#include "app/agent/agent_read_view.h"

#include "app/agent/agent_controller.h"
#include "app/agent/commands/command_handlers.h"
#include "app/agent/commands/terminal_status_document.h"
#include "app/mcu/mcu_debug_controller.h"
#include "app/model/model_controller.h"
#include "app/packages/packages_controller.h"
#include "app/pins/pins_controller.h"
#include "app/shared_services.h"
#include "app/terminal/terminal_controller.h"
#include "terminal/terminal_output_tail.h"

#include <algorithm>
#include <chrono>

namespace qv::app {
namespace {

namespace command = agent::command;
using agent::http::AgentReply;

// A request asks for at most this many entries.
constexpr std::size_t kLogTailEntries = 1000;
// How long an edge or timing request waits for the frame in progress to leave the store's view;
// past it the request goes to the frame.
constexpr std::chrono::milliseconds kStoreWait{2000};

// Reuses the preceding tail only if both the sequence and the entry count match, which avoids
// copying up to 1,000 entries for each view. It never returns null, and answer() relies on that
// when it reads the log unchecked.
std::shared_ptr<const LogTail> log_tail(const activity::ActivityLog& log, const AgentReadView* previous) {
    if (previous && previous->state().log && previous->state().log->sequence == log.sequence &&
        previous->state().log->total == log.entries.size())
        return previous->state().log;
    auto tail = std::make_shared<LogTail>();
    tail->sequence = log.sequence;
    tail->total = log.entries.size();
    // With 1,500 entries the copy starts at index 500; with 300 the minimum is 300, so it starts
    // at 0 and the subtraction cannot go below zero.
    const std::size_t first = log.entries.size() - std::min(log.entries.size(), kLogTailEntries);
    tail->newest.assign(log.entries.begin() + static_cast<std::ptrdiff_t>(first), log.entries.end());
    return tail;
}

}  // namespace

std::optional<AgentReply> AgentReadView::answer(const agent::AgentCommand& command) const {
    if (std::holds_alternative<command::Status>(command)) return AgentReply{200, state_.status};
    if (const auto* logs = std::get_if<command::Logs>(&command))
        return agent_commands::logs_reply(state_.log->newest, state_.log->total, *logs);
    if (const auto* signals = std::get_if<command::WaveformSignals>(&command))
        return agent_commands::signals_reply(state_.pins, state_.selected_pins, state_.model_name, *signals);
    if (const auto* terminal = std::get_if<command::TerminalStatus>(&command)) {
        // Works on a copy because the view is constant and may answer again; the tail is then cut
        // to this request's own limit.
        nlohmann::json document = state_.terminal;
        document["output_tail"] = terminal::terminal_output_tail(state_.terminal_lines, terminal->limit);
        return AgentReply{200, std::move(document)};
    }
    if (std::holds_alternative<command::McuStatus>(command)) return agent_commands::mcu_status_reply(state_.mcu_installed, state_.mcu);
    if (const auto* read = std::get_if<command::McuReadMemory>(&command))
        return agent_commands::mcu_read_reply(state_.mcu_installed, state_.mcu, *read);
    if (const auto* edges = std::get_if<command::WaveformEdges>(&command)) {
        // With no store view, or none free within the wait, the request is passed on. The reading
        // stays in scope until the reply is built from it.
        auto reading = state_.store ? state_.store->read(kStoreWait) : std::nullopt;
        if (!reading) return std::nullopt;
        return agent_commands::edges_reply(reading->pins, reading->samples, reading->source, reading->segments, *edges);
    }
    if (const auto* timing = std::get_if<command::CheckTiming>(&command)) {
        auto reading = state_.store ? state_.store->read(kStoreWait) : std::nullopt;
        if (!reading) return std::nullopt;
        return agent_commands::timing_reply(reading->pins, reading->samples, reading->source, reading->segments, *timing);
    }
    return std::nullopt;
}

std::shared_ptr<const AgentReadView> build_agent_read_view(const AgentController& agent, const AgentReadView* previous) {
    const agent_commands::CommandTargets& to = agent.command_targets();
    AgentReadState state;
    state.status = agent.status_json();
    state.log = log_tail(to.services.activity().activity_log, previous);
    if (!to.model.devices().empty()) {
        state.pins = to.model.selected_device().pins;
        state.model_name = to.model.selected_device().name;
    }
    state.selected_pins = to.pins.state().selected_pins;
    const TerminalState& terminal = to.terminal.state();
    // The limit of 1 keeps this document small, since answer() replaces its output tail from the
    // lines stored next.
    state.terminal = agent_commands::terminal_status_json(terminal, 1);
    state.terminal_lines = terminal::terminal_output_lines(terminal.screen);
    state.mcu_installed = to.packages.installed(FeaturePackageId::McuDebug);
    state.mcu = to.mcu_debug.agent_reader();
    state.store = agent.state().store_reads;
    return std::make_shared<const AgentReadView>(std::move(state));
}

}  // namespace qv::app
