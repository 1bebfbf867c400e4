// The MCU tab's decisions: core-state labels, the probe selector's text, the Target card's case
// and the memory grid's rows.
#include "app/view/mcu_page.h"

#include <gtest/gtest.h>

using namespace qv::app;
using namespace qv::app::view;

// A state that was not read looks the same to the user as an unknown one, and Halted and Sleeping
// share a colour, so the label has to tell those two apart.
TEST(McuPageView, CoreStatesHaveTheirLabelAndColour) {
    EXPECT_EQ(mcu_core_state_label(McuCoreState::Running), (McuStateLabel{"Running", 0x34D399}));
    EXPECT_EQ(mcu_core_state_label(McuCoreState::Halted), (McuStateLabel{"Halted", 0xFACC15}));
    EXPECT_EQ(mcu_core_state_label(McuCoreState::Sleeping), (McuStateLabel{"Sleeping", 0xFACC15}));
    EXPECT_EQ(mcu_core_state_label(McuCoreState::LockedUp), (McuStateLabel{"Locked up", 0xF87171}));
    EXPECT_EQ(mcu_core_state_label(McuCoreState::Unknown), (McuStateLabel{"Unknown", 0x979797}));
    EXPECT_EQ(mcu_core_state_label(McuCoreState::NotRead), (McuStateLabel{"Unknown", 0x979797}));
}

TEST(McuPageView, ProbeTextAndTargetCardFollowTheListAndTheSession) {
    // The probe list is optional: absent means never listed, while present but empty means that a
    // listing found nothing. The two give different cards, so they must not be merged.
    McuDebugState state;
    EXPECT_EQ(mcu_selected_probe_text(state), "No debug probe");
    EXPECT_EQ(mcu_target_card(state).which, McuTargetCase::NotConnected) << "never listed";
    state.probes.emplace();
    EXPECT_EQ(mcu_target_card(state).which, McuTargetCase::NoProbe);
    EXPECT_EQ(mcu_target_card(state).text,
              "No debug probe found. Plug in a CMSIS-DAP, ST-Link, J-Link or FTDI probe, then refresh.");
    state.probes->push_back({"CMSIS-DAP", std::nullopt, 0x0D28, 0x0204, "interface/cmsis-dap.cfg"});
    EXPECT_EQ(mcu_selected_probe_text(state), "No debug probe") << "listed but not selected";
    EXPECT_EQ(mcu_target_card(state).text, "Not connected. Choose the probe and core type, then Connect.");
    state.selected_probe = 0;
    EXPECT_EQ(mcu_selected_probe_text(state), "CMSIS-DAP");
    // The list holds one probe, so index 3 is past its end. A stale selection has to read as no
    // probe instead of indexing the list.
    state.selected_probe = 3;
    EXPECT_EQ(mcu_selected_probe_text(state), "No debug probe");
}

TEST(McuPageView, MemoryRowsHoldFourWordsWithTheirCharactersLowByteFirst) {
    // Bytes are shown lowest first: 0x64636261 holds 61 62 63 64 and reads "abcd", though the hex
    // column prints the word as 64636261. Bytes outside printable ASCII become dots, so 0x7F20FF7E
    // gives "~. .", where the blank is the real 0x20.
    const std::vector<std::uint32_t> words{0x64636261, 0x00000041, 0x7F20FF7E, 0xC0FFEE00, 0x12345678};
    const auto rows = mcu_memory_rows(0x20000000, words);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (McuMemoryRow{"0x20000000", "64636261 00000041 7F20FF7E C0FFEE00", "abcdA...~. ....."}));
    // Four words of 4 bytes move the address on by 0x10. The last row holds just the word left
    // over, without padding.
    EXPECT_EQ(rows[1], (McuMemoryRow{"0x20000010", "12345678", "xV4."}));
    // A row at the last word of the address space keeps its address, and 16 words fill four rows,
    // the last one 3 x 0x10 after the start.
    EXPECT_EQ(mcu_memory_rows(0xFFFFFFFC, {1}).front().address, "0xFFFFFFFC");
    EXPECT_EQ(mcu_memory_rows(0x20000000, std::vector<std::uint32_t>(16, 0)).back().address, "0x20000030");
}
