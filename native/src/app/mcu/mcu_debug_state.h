#pragma once
// The MCU tab's record: the probe list and choices, the session, the tab's message line and the
// results of the last reads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "debug/mcu_probe_library.h"
#include "debug/mcu_session.h"

namespace qv::app {

using debug::DebugProbeEntry;
using debug::McuCoreState;

struct McuDebugState {
    std::optional<std::size_t> selected_probe;
    // Absent until the first listing; present and empty when it found no probe.
    std::optional<std::vector<DebugProbeEntry>> probes;
    std::vector<std::string> core_types;  // filled on the tab's first draw
    std::string core_type = "Cortex-M4";
    std::optional<debug::McuSession> session;
    std::string message;  // the tab's red line; empty = none
    std::string address_text = "0x20000000";
    std::uint64_t word_count = 16;
    bool confirm_connect = false;
    std::uint64_t memory_address = 0;  // meaningful while memory_words is present
    std::optional<std::vector<std::uint32_t>> memory_words;
    McuCoreState core_state = McuCoreState::NotRead;

    bool connected() const {
        return session && session->status.phase == debug::McuSessionPhase::Connected;
    }
};

// The selection after a new listing: the same probe (IDs, identifier and serial number) wherever
// it moved, else the first probe, else none.
std::optional<std::size_t> selection_after_listing(const std::optional<std::vector<DebugProbeEntry>>& old_probes,
                                                   std::optional<std::size_t> old_selection,
                                                   const std::vector<DebugProbeEntry>& new_probes);

}  // namespace qv::app
