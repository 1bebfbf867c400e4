// The debug-port commands refuse while their package is not installed. The MCU commands list the
// probes and read the session the operator opened in the MCU tab, through the session's worker
// from whichever thread answers; the tab takes what they listed and read at its next poll, so it
// shows what an agent read. No agent command opens or closes a session. The HPS debug-port
// commands start the CPU Debug tab's read and report its state.
#include "app/agent/commands/command_handlers.h"
#include "app/mcu/mcu_debug_controller.h"
#include "app/cpu_debug/cpu_debug_controller.h"

#include "app/agent/commands/command_roads.h"
#include "app/packages/packages_controller.h"
#include "debug/mcu_address.h"

namespace qv::app::agent_commands {
namespace {

// Both MCU replies refuse through this one helper, so a missing package gives the same code and
// text for status and memory reads.
AgentReply mcu_debug_missing_reply() {
    return conflict_reply("mcu_debug_not_installed", "Install the MCU Debug package in Extensions first.");
}

// Holds the refusal when the package is missing and is empty when the command may go on, so
// callers return the value as soon as it is set.
std::optional<AgentReply> cpu_debug_missing(const CommandTargets& to) {
    if (to.packages.installed(FeaturePackageId::CpuDebug)) return std::nullopt;
    return conflict_reply("cpu_debug_not_installed", "Install the CPU Debug package in Extensions first.");
}

// Unknown and NotRead both leave the switch and become "unknown", so an agent cannot tell a core
// that was not read from one in an unclear state. With no default label, a compiler can warn when
// a new state is left out here.
const char* core_state_name(McuCoreState state) {
    switch (state) {
        case McuCoreState::Running: return "running";
        case McuCoreState::Halted: return "halted";
        case McuCoreState::Sleeping: return "sleeping";
        case McuCoreState::LockedUp: return "locked_up";
        case McuCoreState::Unknown:
        case McuCoreState::NotRead: break;
    }
    return "unknown";
}

// Failed shares the final return with any value outside the enum, so the function yields a valid
// string in every case.
const char* phase_name(debug::McuSessionPhase phase) {
    switch (phase) {
        case debug::McuSessionPhase::Connecting: return "connecting";
        case debug::McuSessionPhase::Connected: return "connected";
        case debug::McuSessionPhase::Ended: return "ended";
        case debug::McuSessionPhase::Failed: break;
    }
    return "failed";
}

// The value starts as an explicit array, so an empty probe list is sent as [] and not as null. A
// probe without a serial number keeps the key with a null value.
nlohmann::json probes_json(const std::vector<DebugProbeEntry>& listed) {
    nlohmann::json probes = nlohmann::json::array();
    for (const DebugProbeEntry& probe : listed) {
        probes.push_back({{"identifier", probe.identifier},
                          {"product_id", probe.product_id},
                          {"serial_number", probe.serial_number ? nlohmann::json(*probe.serial_number) : nlohmann::json()},
                          {"vendor_id", probe.vendor_id}});
    }
    return probes;
}

// Without a session the result is JSON null. Cores are reported only in the Connected phase and
// are null in the others, while "reason" is a key that exists only in the Ended phase, so readers
// must not expect it elsewhere.
nlohmann::json session_json(const std::optional<McuSessionView>& view) {
    if (!view) return nullptr;
    const McuSessionView& session = *view;
    const bool connected = session.status.phase == debug::McuSessionPhase::Connected;
    nlohmann::json json = {{"chip", session.core_type},
                           {"cores", connected ? nlohmann::json(session.status.cores) : nlohmann::json()},
                           {"probe", session.probe_label},
                           {"state", phase_name(session.status.phase)}};
    // An ended session says why; the operator disconnects it in the MCU tab.
    if (session.status.phase == debug::McuSessionPhase::Ended) json["reason"] = session.status.error;
    return json;
}

AgentReply mcu_not_connected_reply() {
    return conflict_reply("mcu_not_connected",
                          "No MCU is connected. Ask the operator to connect in the MCU tab (it halts the CPU briefly).");
}

nlohmann::json optional_text(const std::optional<std::string>& text) { return text ? nlohmann::json(*text) : nlohmann::json(); }

// Splits the raw debug-port registers into named fields and also keeps them as hex text. In SELECT
// the top byte is the access port and bits 7 to 4 its bank, so 0x010000F0 gives access port 1,
// bank 15. In CTRL/STAT the power flags come from the acknowledge bits 29 and 31, not the request
// bits below them, so 0xF0000000 reads as both powered with no sticky error or overrun.
nlohmann::json last_read_json(const HpsLastRead& last) {
    const auto& dp = last.snapshot;
    return {{"access_port", (dp.select >> 24) & 0xFF},
            {"access_port_bank", (dp.select >> 4) & 0xF},
            {"cable", last.cable},
            {"ctrl_stat", debug::mcu_hex32(dp.ctrl_stat)},
            {"debug_powered", ((dp.ctrl_stat >> 29) & 1) != 0},
            {"idcode", debug::mcu_hex32(dp.idcode)},
            {"read_at", last.read_at},
            {"select", debug::mcu_hex32(dp.select)},
            {"sticky_error", ((dp.ctrl_stat >> 5) & 1) != 0},
            {"sticky_overrun", ((dp.ctrl_stat >> 1) & 1) != 0},
            {"system_powered", ((dp.ctrl_stat >> 31) & 1) != 0}};
}

}  // namespace

AgentReply run(const CommandTargets& to, const command::McuStatus&, const CommandCall&) {
    McuDebugController& mcu = to.mcu_debug;
    // The reply is built first, through the reader, and only then does the controller take over
    // what was read. Swapping the two would leave this command's own reads for a later pickup.
    AgentReply reply = mcu_status_reply(to.packages.installed(FeaturePackageId::McuDebug), mcu.agent_reader());
    mcu.take_agent_reads();
    return reply;
}

// Needs only the installed flag and the reader, not the command targets. Probes are listed whether
// or not a session is open, and a failed core read does not fail the command: the answer is still
// 200, with the error as a field.
AgentReply mcu_status_reply(bool installed, const McuAgentReader& mcu) {
    if (!installed) return mcu_debug_missing_reply();
    const std::vector<DebugProbeEntry> probes = mcu.list();
    // Both start as null and at most one is filled: the state after a good read, the error after a
    // failed one. Both staying null means no session was connected.
    nlohmann::json core_state, core_state_error;
    if (mcu.connected()) {
        auto read = mcu.read_core_state();
        if (read) {
            core_state = core_state_name(*read);
        } else {
            core_state_error = read.error();
        }
    }
    return {200,
            {{"connect", "Connecting halts the CPU briefly, so only the operator connects, from the MCU tab."},
             {"core0_state", core_state},
             {"core0_state_error", core_state_error},
             {"ok", true},
             {"probes", probes_json(probes)},
             {"session", session_json(mcu.session)}}};
}

AgentReply run(const CommandTargets& to, const command::McuReadMemory& read, const CommandCall&) {
    McuDebugController& mcu = to.mcu_debug;
    // Same order as in the status command: reply first, then the controller takes the reads, also
    // when the reply is a refusal.
    AgentReply reply = mcu_read_reply(to.packages.installed(FeaturePackageId::McuDebug), mcu.agent_reader(), read);
    mcu.take_agent_reads();
    return reply;
}

// The checks run from the package to the session to the request, so a bad address sent without a
// session is answered with "not connected" and the address is not examined.
AgentReply mcu_read_reply(bool installed, const McuAgentReader& mcu, const command::McuReadMemory& read) {
    if (!installed) return mcu_debug_missing_reply();
    if (!mcu.connected()) return mcu_not_connected_reply();
    auto address = parse_mcu_address_text(mcu.chinese, read.address);
    if (!address) return bad_request_reply("mcu_address_invalid", address.error());
    // The optional holds the reason for refusal, so a set value means the range is bad. It is
    // tested before read_words, which keeps a rejected range from reaching the session.
    if (auto refused = debug::check_mcu_read_range(*address, read.words)) return bad_request_reply("mcu_read_invalid", *refused);
    auto read_words = mcu.read_words(*address, read.words);
    // A session that ended while this read was on its way is not connected, as the tab now says.
    if (!read_words && !mcu.connected()) return mcu_not_connected_reply();
    if (!read_words) return internal_error_reply("mcu_read_failed", read_words.error());
    nlohmann::json words = nlohmann::json::array();
    // Words go out as hex strings in the order they were read, so the first entry belongs to the
    // reported address.
    for (std::uint32_t word : *read_words) words.push_back(debug::mcu_hex32(word));
    return {200,
            {{"address", debug::mcu_hex32(*address)},
             {"note", "Read while the program runs; values can change between reads."},
             {"ok", true},
             {"words", words}}};
}

AgentReply run(const CommandTargets& to, const command::CpuDebugStatus&, const CommandCall&) {
    if (auto refused = cpu_debug_missing(to)) return *refused;
    const CpuDebugState& state = to.cpu_debug.state();
    // Uses the check for its text only: null in "blocked" means nothing stands in the way of a
    // read, while a text is the reason a read would be refused now.
    const auto blocked = to.cpu_debug.check_read_allowed();
    return {200,
            {{"blocked", blocked ? nlohmann::json(std::string(*blocked)) : nlohmann::json()},
             {"cable", optional_text(to.cpu_debug.hps_chain_cable())},
             {"last_error", state.error.empty() ? nlohmann::json() : nlohmann::json(state.error)},
             {"last_read", state.last_read ? last_read_json(*state.last_read) : nlohmann::json()},
             {"ok", true},
             {"reading", state.read.has_value()},
             {"scope", "Read-only: nothing is written and the CPU keeps running."},
             {"target", "DE1-SoC HPS (Cortex-A9), ARM JTAG-DP"}}};
}

// Only starts the read and returns without its result, which appears later as last_read or
// last_error in the status command. If the controller declines, its own text goes back as the
// conflict message.
AgentReply run(const CommandTargets& to, const command::CpuDebugRead&, const CommandCall&) {
    if (auto refused = cpu_debug_missing(to)) return *refused;
    if (auto started = to.cpu_debug.start_hps_read(); !started) return conflict_reply("cpu_debug_read_blocked", started.error());
    return accepted_reply("cpu_debug_read",
                          "Reading the DE1-SoC HPS debug port; wait until cpu_debug_read_done, then call quellmar_cpu_debug_status.");
}

}  // namespace qv::app::agent_commands
