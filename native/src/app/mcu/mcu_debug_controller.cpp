/*
 * Keeps the MCU tab's record in step with one debug session and with what agents read on the side.
 * Connecting only starts the session; poll, run each frame, collects the outcome, makes the first
 * core-state read and later notices the session's end. The tab's own reads send a request to the
 * session and store the reply. Agents read through a snapshot from agent_reader and leave results
 * in a shared inbox, which poll empties before it looks at the session.
 */
#include "app/mcu/mcu_debug_controller.h"

#include <chrono>

#include "app/frame/frame_context.h"
#include "debug/mcu_address.h"
#include "i18n/translate.h"

namespace qv::app {

// A selection survives only if it pointed inside the old list. With probe B at index 2 before and
// at index 0 now, the result is 0; if B is gone, the choice falls to index 0, now a different
// probe.
std::optional<std::size_t> selection_after_listing(const std::optional<std::vector<DebugProbeEntry>>& old_probes,
                                                   std::optional<std::size_t> old_selection,
                                                   const std::vector<DebugProbeEntry>& new_probes) {
    if (old_selection && old_probes && *old_selection < old_probes->size()) {
        const DebugProbeEntry& old = (*old_probes)[*old_selection];
        for (std::size_t i = 0; i < new_probes.size(); ++i) {
            const DebugProbeEntry& entry = new_probes[i];
            // All four fields must agree; when several entries do, the first one wins.
            if (entry.vendor_id == old.vendor_id && entry.product_id == old.product_id &&
                entry.identifier == old.identifier && entry.serial_number == old.serial_number)
                return i;
        }
    }
    if (new_probes.empty()) return std::nullopt;
    return 0;
}

McuDebugController::McuDebugController(SharedServices& services, debug::McuProbeLibrary library)
    : services_(services), library_(std::move(library)) {}

void McuDebugController::list_debug_probes() {
    std::vector<DebugProbeEntry> listed = library_.list_probes();
    // The old list must still be in place here, because the old index is looked up in it; the new
    // list replaces it afterwards.
    state_.selected_probe = selection_after_listing(state_.probes, state_.selected_probe, listed);
    state_.probes = std::move(listed);
}

void McuDebugController::load_core_types() {
    // An empty answer is not remembered, so the next call asks the library again.
    if (state_.core_types.empty()) state_.core_types = library_.target_names();
}

void McuDebugController::connect_mcu() {
    if (!state_.selected_probe || !state_.probes || *state_.selected_probe >= state_.probes->size()) return;
    const DebugProbeEntry probe = (*state_.probes)[*state_.selected_probe];
    services_.log(LogLevel::Info, "MCU debug: connecting " + backends::debug_probe::probe_label(probe) + " as " +
                                      state_.core_type + "; the CPU halts briefly.");
    // The previous session's message and reads go before the new one starts, so they can't be
    // taken for its results.
    state_.message.clear();
    state_.memory_words.reset();
    state_.core_state = McuCoreState::NotRead;
    // A session still held is closed (its worker joined) before the new one takes its place.
    state_.session.reset();
    state_.session.emplace(debug::start_mcu_session(probe, state_.core_type, library_));
}

void McuDebugController::poll(FrameContext& ctx) {
    // Taken before the end check, so a core state an agent left just before the session ended is
    // still reset to NotRead below.
    take_agent_reads();
    if (state_.connected()) {
        if (debug::take_mcu_session_end(*state_.session)) {
            // What was read of the core no longer holds; the card says why the session ended.
            state_.core_state = McuCoreState::NotRead;
            services_.log(LogLevel::Warning, "MCU debug session ended: " + state_.session->status.error);
        } else {
            // An idle window still notices the end within a moment.
            ctx.request_repaint_after(std::chrono::milliseconds(250));
        }
        return;
    }
    if (!state_.session || state_.session->status.phase != debug::McuSessionPhase::Connecting) return;
    debug::McuSession& session = *state_.session;
    if (debug::take_mcu_connect_outcome(session)) {
        if (session.status.phase == debug::McuSessionPhase::Connected) {
            state_.message.clear();
            // Waits for the worker inside this frame. A failed read shows as NotRead and leaves
            // the message line empty, since the connection itself succeeded.
            auto core = debug::read_mcu_core_state(session);
            state_.core_state = core ? *core : McuCoreState::NotRead;
        } else {
            // The text is built before the reset, because the session reference points into the
            // optional that the reset empties.
            state_.message = i18n::translate_fill(services_.chinese(), "Could not connect: {error}",
                                                  {{"error", session.status.error}});
            state_.session.reset();
        }
    }
    // The session is tested again because a failed connect has just removed it.
    if (state_.session && state_.session->status.phase == debug::McuSessionPhase::Connecting)
        ctx.request_repaint_after(std::chrono::milliseconds(100));
}

bool McuDebugController::wants_fast_frames() const {
    return state_.session && state_.session->status.phase == debug::McuSessionPhase::Connecting;
}

void McuDebugController::disconnect() {
    if (!state_.session) return;
    state_.session.reset();  // closes: waits for the worker to serve what is queued and end
    state_.core_state = McuCoreState::NotRead;
    state_.memory_words.reset();
    services_.log(LogLevel::Info, "MCU debug session closed.");
}

// A failed read leaves the earlier core_state as it was.
Result<McuCoreState, std::string> McuDebugController::read_mcu_core_state() {
    if (!state_.session) return err(std::string("No MCU is connected."));
    auto state = debug::read_mcu_core_state(*state_.session);
    if (state) state_.core_state = *state;
    return state;
}

// Every failure returns before the two stores at the end, so memory_address and memory_words stay
// a matching pair from the last successful read.
Status<std::string> McuDebugController::read_mcu_memory(std::uint64_t address, std::uint64_t count) {
    if (!state_.connected()) return err(services_.tr("Connect to the MCU first."));
    if (auto refused = debug::check_mcu_read_range(address, count)) return err(std::move(*refused));
    auto reply = debug::mcu_request(*state_.session, debug::mcu_requests::ReadMemory{address, count});
    if (!reply) return err(std::move(reply.error()));
    // Two failures are told apart: the request got no reply at all, or the worker replied with an
    // error text.
    if (auto* error = std::get_if<debug::mcu_replies::Error>(&*reply)) return err(std::move(error->text));
    auto* memory = std::get_if<debug::mcu_replies::Memory>(&*reply);
    if (memory == nullptr) return err(std::string("Unexpected reply."));
    state_.memory_address = address;
    state_.memory_words = std::move(memory->words);
    return ok_unit();
}

Result<std::uint64_t, std::string> McuDebugController::parse_mcu_address(std::string_view text) const {
    return parse_mcu_address_text(services_.chinese(), text);
}

// The reader is a snapshot: its session view doesn't follow later changes, and one made before the
// connect has no request channel. The inbox is shared, so it outlives this controller if a reader
// still holds it.
McuAgentReader McuDebugController::agent_reader() const {
    McuAgentReader reader;
    reader.chinese = services_.chinese();
    reader.list_probes = library_.list_probes;
    if (state_.session)
        reader.session = McuSessionView{state_.session->core_type, state_.session->probe_label, state_.session->status};
    if (state_.connected()) reader.requests = state_.session->requests;
    reader.inbox = agent_reads_;
    return reader;
}

void McuDebugController::take_agent_reads() {
    McuAgentResults results = agent_reads_->take();
    if (results.probes) {
        // A probe listing needs no session, so it is applied before the connected test.
        state_.selected_probe = selection_after_listing(state_.probes, state_.selected_probe, *results.probes);
        state_.probes = std::move(results.probes);
    }
    // A read that raced a disconnect shows nothing: the tab forgot its reads then.
    if (!state_.connected()) return;
    if (results.core_state) state_.core_state = *results.core_state;
    if (results.memory) {
        state_.memory_address = results.memory->address;
        state_.memory_words = std::move(results.memory->words);
    }
}

}  // namespace qv::app
