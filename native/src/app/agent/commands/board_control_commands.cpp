// Board control checks that the connected adapter, the selected adapter and the identified chain
// still describe one DE1-SoC set-up, then runs the action on this thread, bounded by the
// request's reply deadline, while holding the JTAG cable.
#include "app/agent/commands/command_handlers.h"

#include "app/board_control/board_control_controller.h"
#include "app/capture/capture_controller.h"
#include "board/de1/de1_control.h"
#include "board/de1_preflight.h"

namespace qv::app::agent_commands {
namespace {

constexpr std::string_view kBusyText = "Stop capture and wait for scan/load/save/CPU operations before DE1 control.";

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

AgentReply run(const CommandTargets& to, const command::De1Control& control, const CommandCall& call) {
    const AdaptersState& adapters = to.adapters.state();
    if (busy_operations(to).any()) return conflict_reply("jtag_busy", kBusyText);
    if (!adapters.connected_adapter) return conflict_reply("not_connected", "Connect the selected USB-Blaster II first.");
    const auto& selected = adapters.selected_adapter;
    if (!selected || *selected >= adapters.adapters.size() || adapters.adapters[*selected] != *adapters.connected_adapter) {
        return conflict_reply("adapter_binding_changed", "Connected and selected adapter metadata do not match.");
    }
    const auto& chain = adapters.chain_report;
    if (!chain || !board::is_de1_soc_chain(*chain)) {
        return conflict_reply("de1_preflight_required",
                              "Complete exact HPS 4BA00477 / FPGA 02D120DD device-2 preflight before control.");
    }
    const auto selection = board::de1_preflight_message(*adapters.connected_adapter, chain->cable.value_or(std::string()));
    if (!selection.ok()) return conflict_reply("de1_adapter_rejected", selection.error());
    // The HPS relay or an MCU session may hold the cable without raising a busy flag.
    auto lease = to.adapters.take_cable(backends::CableHolder::De1BoardControl);
    if (!lease) return conflict_reply("jtag_busy", kBusyText);

    auto ack = board::de1::run_de1_control(to.board_control.session(), *selection, action_of(control.request.action),
                                           control.request.control, call.deadline, board::de1::system_de1_tools());
    if (!ack) return agent::http::failure_reply(500, "de1_control_failed_outcome_may_be_unknown", ack.error());
    return agent::http::de1_control_reply(ack->protocol_acknowledged, ack->transport_healthy,
                                          board::de1::serialize_de1_control_ack(*ack));
}

}  // namespace qv::app::agent_commands
