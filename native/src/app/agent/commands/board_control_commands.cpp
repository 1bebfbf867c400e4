// Board control checks that the connected adapter, the selected adapter and the identified chain
// still describe one DE1-SoC set-up before anything is sent to the board. The control session
// itself is not part of this build: a request that passes every check is answered as an
// unavailable command, with nothing run.
#include "app/agent/commands/command_handlers.h"

#include "app/adapters/busy_operations.h"
#include "app/main_app.h"
#include "board/de1_preflight.h"

namespace qv::app::agent_commands {

AgentReply run(MainApp& app, const command::De1Control& control, const CommandCall&) {
    const auto& adapters = app.adapters;
    if (busy_operations_mask(app).any()) {
        return conflict_reply("jtag_busy", "Stop capture and wait for scan/load/save/CPU operations before DE1 control.");
    }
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
    return command_unavailable_reply(agent::AgentCommand(control));
}

}  // namespace qv::app::agent_commands
