/*
 * Reads a debug probe's target for an agent and leaves a copy of each good result for the window.
 * McuAgentReader sends a request, waits for the reply and returns the value or an error text; on
 * success it also puts the value in the McuReadInbox, if there is one. The inbox's mutex lets one
 * thread put while another takes.
 */
#include "app/mcu/mcu_agent_reads.h"

#include "debug/mcu_address.h"
#include "debug/mcu_session.h"
#include "i18n/translate.h"

#include <utility>

namespace qv::app {

void McuReadInbox::put_memory(McuReadResult result) {
    // Only the latest result of each kind is kept: a second put before a take replaces the first.
    std::lock_guard lock(mutex_);
    latest_.memory = std::move(result);
}

void McuReadInbox::put_probes(std::vector<debug::DebugProbeEntry> probes) {
    std::lock_guard lock(mutex_);
    latest_.probes = std::move(probes);
}

void McuReadInbox::put_core_state(debug::McuCoreState state) {
    std::lock_guard lock(mutex_);
    latest_.core_state = state;
}

McuAgentResults McuReadInbox::take() {
    std::lock_guard lock(mutex_);
    // Emptying the inbox under the same lock means each result is taken once and no put is lost in
    // between.
    return std::exchange(latest_, McuAgentResults{});
}

std::vector<debug::DebugProbeEntry> McuAgentReader::list() const {
    // Without a lister the list is empty, and that empty list is still put in the inbox.
    std::vector<debug::DebugProbeEntry> listed = list_probes ? list_probes() : std::vector<debug::DebugProbeEntry>{};
    if (inbox) inbox->put_probes(listed);
    return listed;
}

Result<debug::McuCoreState, std::string> McuAgentReader::read_core_state() const {
    if (!requests) return err(std::string("No MCU is connected."));
    platform::Sender<debug::McuRequestEnvelope> sender = *requests;
    auto reply = debug::mcu_request(sender, debug::mcu_requests::ReadCoreState{});
    if (!reply) return err(std::move(reply.error()));
    if (auto* error = std::get_if<debug::mcu_replies::Error>(&*reply)) return err(std::move(error->text));
    auto* state = std::get_if<debug::mcu_replies::CoreState>(&*reply);
    if (state == nullptr) return err(std::string("Unexpected reply."));
    if (inbox) inbox->put_core_state(state->state);
    return state->state;
}

Result<std::vector<std::uint32_t>, std::string> McuAgentReader::read_words(std::uint64_t address, std::uint64_t count) const {
    if (!requests) return err(std::string("No MCU is connected."));
    // The range is checked before anything is sent, so a refused one costs no request.
    if (auto refused = debug::check_mcu_read_range(address, count)) return err(std::move(*refused));
    platform::Sender<debug::McuRequestEnvelope> sender = *requests;
    auto reply = debug::mcu_request(sender, debug::mcu_requests::ReadMemory{address, count});
    if (!reply) return err(std::move(reply.error()));
    if (auto* error = std::get_if<debug::mcu_replies::Error>(&*reply)) return err(std::move(error->text));
    auto* memory = std::get_if<debug::mcu_replies::Memory>(&*reply);
    if (memory == nullptr) return err(std::string("Unexpected reply."));
    // The inbox gets its copy first; after the move below the words would be gone.
    if (inbox) inbox->put_memory({address, memory->words});
    return std::move(memory->words);
}

Result<std::uint64_t, std::string> parse_mcu_address_text(bool chinese, std::string_view text) {
    auto address = debug::parse_mcu_address(text);
    if (!address) return err(i18n::translate_fill(chinese, "Not an address: {text}", {{"text", address.error()}}));
    return *address;
}

}  // namespace qv::app
