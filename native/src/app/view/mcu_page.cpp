/*
 * Turns the tab's record into display values without changing it. The Target card is decided first
 * by whether a session exists, then by its phase, and its placeholders stay unfilled in the text
 * while their values travel in separate fields. The memory rows depend only on the start address
 * and the words given.
 */
#include "app/view/mcu_page.h"

#include "base/integer_text.h"
#include "debug/mcu_address.h"

namespace qv::app::view {

McuStateLabel mcu_core_state_label(McuCoreState state) {
    switch (state) {
        case McuCoreState::Running: return {"Running", 0x34D399};
        case McuCoreState::Halted: return {"Halted", 0xFACC15};
        case McuCoreState::Sleeping: return {"Sleeping", 0xFACC15};
        case McuCoreState::LockedUp: return {"Locked up", 0xF87171};
        case McuCoreState::Unknown:
        case McuCoreState::NotRead: break;
    }
    return {"Unknown", 0x979797};
}

std::string mcu_selected_probe_text(const McuDebugState& state) {
    // The index is checked against the present list, so a selection left over from a longer list
    // reads as no probe instead of reaching past the end.
    if (state.selected_probe && state.probes && *state.selected_probe < state.probes->size())
        return backends::debug_probe::probe_label((*state.probes)[*state.selected_probe]);
    return "No debug probe";
}

McuTargetCard mcu_target_card(const McuDebugState& state) {
    McuTargetCard card;
    if (!state.session) {
        // An absent list is not an empty one: only a list that exists and holds nothing gives
        // NoProbe.
        const bool probes_empty = state.probes && state.probes->empty();
        card.which = probes_empty ? McuTargetCase::NoProbe : McuTargetCase::NotConnected;
        card.text = probes_empty ? "No debug probe found. Plug in a CMSIS-DAP, ST-Link, J-Link or FTDI probe, then refresh."
                                 : "Not connected. Choose the probe and core type, then Connect.";
        return card;
    }
    card.probe = state.session->probe_label;
    card.chip = state.session->core_type;
    if (state.session->status.phase == debug::McuSessionPhase::Ended) {
        card.which = McuTargetCase::Ended;
        card.text = "The session with {probe} ended: {reason}";
        card.reason = state.session->status.error;
    } else if (state.session->status.phase == debug::McuSessionPhase::Connected) {
        card.which = McuTargetCase::Connected;
        card.text = "{chip} through {probe} · {cores} core(s)";
        card.cores = state.session->status.cores;
    } else {
        // A failed session is removed before the tab is drawn; it would read as connecting.
        card.which = McuTargetCase::Connecting;
        card.text = "Connecting {probe} as {chip}…";
    }
    return card;
}

std::vector<McuMemoryRow> mcu_memory_rows(std::uint64_t address, const std::vector<std::uint32_t>& words) {
    std::vector<McuMemoryRow> rows;
    for (std::size_t first = 0; first < words.size(); first += 4) {
        McuMemoryRow row;
        // Addresses count bytes and first counts words: from 0x20000000 the second row, with first
        // at 4, starts at 0x20000010.
        row.address = debug::mcu_hex32(address + 4 * first);
        // The last row may be short: 6 words give a row of 4 and a row of 2.
        for (std::size_t i = first; i < words.size() && i < first + 4; ++i) {
            if (!row.words.empty()) row.words.push_back(' ');
            row.words += base::upper_hex8(words[i]);
            for (int byte = 0; byte < 4; ++byte) {
                // Takes the lowest byte first, so the word 0x44434241 gives the characters ABCD
                // although its hex digits read the other way round.
                const auto c = static_cast<unsigned char>((words[i] >> (8 * byte)) & 0xFF);
                row.characters.push_back(c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '.');
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace qv::app::view
