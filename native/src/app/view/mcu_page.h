#pragma once
// Decisions of the MCU tab: the probe selector's text, the Target card's case and texts, the
// core state's label and colour, and the memory grid's rows, as pure functions of the tab's
// record. Texts are English templates; the drawing layer translates and fills them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/mcu/mcu_debug_state.h"

namespace qv::app::view {

struct McuStateLabel {
    std::string_view text;  // English
    std::uint32_t rgb = 0;  // 0xRRGGBB
    bool operator==(const McuStateLabel&) const = default;
};

McuStateLabel mcu_core_state_label(McuCoreState state);

// The probe combo's closed text: the selected probe's label, else "No debug probe".
std::string mcu_selected_probe_text(const McuDebugState& state);

enum class McuTargetCase : std::uint8_t { NoProbe, NotConnected, Connecting, Connected, Ended };

struct McuTargetCard {
    McuTargetCase which = McuTargetCase::NotConnected;
    std::string_view text;  // English template with {probe}, {chip}, {cores} and {reason}
    std::string probe;      // the session's probe label
    std::string chip;       // the session's core type
    std::size_t cores = 0;
    std::string reason;     // why an ended session ended
};

McuTargetCard mcu_target_card(const McuDebugState& state);

// One row of the memory grid: 1 to 4 words.
struct McuMemoryRow {
    std::string address;     // "0x" and 8 upper-case hex digits
    std::string words;       // 8-digit upper-case hex words, one space apart
    std::string characters;  // 4 per word, lowest address first; '.' for bytes outside 0x20..0x7E
    bool operator==(const McuMemoryRow&) const = default;
};

std::vector<McuMemoryRow> mcu_memory_rows(std::uint64_t address, const std::vector<std::uint32_t>& words);

// The Words field's range.
inline constexpr std::uint64_t kMcuMinWords = 1;
inline constexpr std::uint64_t kMcuMaxWords = 256;

}  // namespace qv::app::view
