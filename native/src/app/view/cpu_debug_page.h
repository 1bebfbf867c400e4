#pragma once
// Decisions of the CPU Debug tab: what the debug-port card shows for a snapshot (power domains,
// sticky errors, the selected access port) and which case the card is in. Texts are English;
// the drawing layer translates them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/hps/debug_port_access.h"

namespace qv::app::view {

struct DebugPortRows {
    std::string idcode;            // "0x4BA00477"
    bool debug_powered = false;    // CTRL/STAT bit 29
    bool system_powered = false;   // CTRL/STAT bit 31
    std::vector<std::string_view> sticky_errors;  // "transfer error", "overrun" as set; none: empty
    unsigned access_port = 0;      // SELECT bits 31..24
    std::string access_port_bank;  // SELECT bits 7..4, one upper-case hex digit
    bool operator==(const DebugPortRows&) const = default;
};

DebugPortRows debug_port_rows(const board::hps::HpsDebugPortSnapshot& snapshot);

}  // namespace qv::app::view
