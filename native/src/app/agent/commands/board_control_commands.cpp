// Board control checks that the connected adapter, the selected adapter and the identified chain
// still describe one DE1-SoC set-up, takes the JTAG cable, and hands the action to the board
// control's worker, bounded by the request's reply deadline; the UI thread never waits for it.
#include "app/agent/commands/command_handlers.h"

#include "app/board_control/board_control_controller.h"
#include "app/capture/capture_controller.h"
#include "board/de1/de1_control.h"
#include "board/de1_preflight.h"

namespace qv::app::agent_commands {
namespace {

constexpr std::string_view kBusyText = "Stop capture and wait for scan/load/save/CPU operations before DE1 control.";

// The busy refusal, naming what holds the cable when that is not a capture (the sentence speaks
// of one) or that a waveform file job runs.
AgentReply busy_reply(const BusyOperations& busy) {
    std::string text(kBusyText);
    if (busy.cable_holder && *busy.cable_holder != backends::CableHolder::Capture)
        text += " " + backends::CableBusyError(*busy.cable_holder).message();
    else if (!busy.cable_busy() && busy.waveform_file_running)
        text += " A waveform file is being saved or loaded.";
    return conflict_reply("jtag_busy", text);
}

board::de1::De1Action action_of(agent::WireAction action) {
    using board::de1::De1Action;
    switch (action) {
        case agent::WireAction::Initialize: return De1Action::Initialize;
        case agent::WireAction::Reinitialize: return De1Action::Reinitialize;
        case agent::WireAction::Recover: return De1Action::Recover;
        case agent::WireAction::ReadStatus: return De1Action::ReadStatus;
        case agent::WireAction::WriteControl: return De1Action::WriteControl;
        case agent::WireAction::ClearErrors: return De1Action::ClearErrors;
    }
    return De1Action::Recover;
}

}  // namespace

bool start_de1_control(const CommandTargets& to, const command::De1Control& control,
                       platform::MonotonicInstant deadline, agent::ReplySender reply) {
    const auto refuse = [&reply](AgentReply refusal) {
        (void)reply.send(std::move(refusal));
        return false;
    };
    const AdaptersState& adapters = to.adapters.state();
    if (const BusyOperations busy = busy_operations(to); busy.any()) return refuse(busy_reply(busy));
    if (!adapters.connected_adapter) return refuse(conflict_reply("not_connected", "Connect the selected USB-Blaster II first."));
    const auto& selected = adapters.selected_adapter;
    if (!selected || *selected >= adapters.adapters.size() || adapters.adapters[*selected] != *adapters.connected_adapter) {
        return refuse(conflict_reply("adapter_binding_changed", "Connected and selected adapter metadata do not match."));
    }
    const auto& chain = adapters.chain_report;
    if (!chain || !board::is_de1_soc_chain(*chain)) {
        return refuse(conflict_reply("de1_preflight_required",
                                     "Complete exact HPS 4BA00477 / FPGA 02D120DD device-2 preflight before control."));
    }
    const auto selection = board::de1_preflight_message(*adapters.connected_adapter, chain->cable.value_or(std::string()));
    if (!selection.ok()) return refuse(conflict_reply("de1_adapter_rejected", selection.error()));
    // The HPS relay, an MCU session or a board-control run may hold the cable without raising a
    // busy flag.
    auto lease = to.adapters.take_cable(backends::CableHolder::De1BoardControl);
    if (!lease) return refuse(conflict_reply("jtag_busy", std::string(kBusyText) + " " + lease.error().message()));
    to.board_control.start({*selection, action_of(control.request.action), control.request.control, deadline},
                           std::move(*lease), std::move(reply));
    return true;
}

AgentReply run(const CommandTargets& to, const command::De1Control& control, const CommandCall& call) {
    auto [sender, receiver] = platform::make_oneshot<AgentReply>();
    if (start_de1_control(to, control, call.deadline, std::move(sender))) to.board_control.finish_waiting();
    auto reply = receiver.try_recv();
    if (!reply) return internal_error_reply("de1_control_failed_outcome_may_be_unknown", "DE1 control gave no answer.");
    return std::move(*reply.value);
}

}  // namespace qv::app::agent_commands
