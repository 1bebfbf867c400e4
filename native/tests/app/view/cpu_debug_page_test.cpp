// What the CPU Debug card shows for a debug-port snapshot.
#include "app/view/cpu_debug_page.h"

#include <gtest/gtest.h>

using qv::app::view::debug_port_rows;
using qv::board::hps::HpsDebugPortSnapshot;

TEST(CpuDebugPageView, DecodesPowerStickyErrorsAndTheAccessPort) {
    struct Case {
        std::uint32_t ctrl_stat, select;
        bool debug, system;
        std::vector<std::string_view> sticky;
        unsigned ap;
        std::string bank;
    };
    // In the first word, bits 31 and 29 are the system and debug power acknowledgements;
    // 0x50000000 sets only the matching requests, bits 30 and 28, so nothing counts as powered.
    // 0x22 is bit 5, transfer error, with bit 1, overrun. In the select word the top byte is the
    // access port and bits 7 to 4 its bank, so 0x010000F0 reads as port 1, bank F.
    const Case cases[] = {
        {0xA0000000, 0, true, true, {}, 0, "0"},
        {0, 0, false, false, {}, 0, "0"},
        {0x50000000, 0, false, false, {}, 0, "0"},  // only the request bits
        {0x22, 0, false, false, {"transfer error", "overrun"}, 0, "0"},
        {0x02, 0, false, false, {"overrun"}, 0, "0"},
        {0x90, 0, false, false, {}, 0, "0"},  // STICKYCMP and WDATAERR are not shown
        {0, 0x010000F0, false, false, {}, 1, "F"},
    };
    for (const auto& c : cases) {
        const auto rows = debug_port_rows(HpsDebugPortSnapshot{0x4BA00477, c.ctrl_stat, c.select});
        EXPECT_EQ(rows.idcode, "0x4BA00477");
        EXPECT_EQ(rows.debug_powered, c.debug) << std::hex << c.ctrl_stat;
        EXPECT_EQ(rows.system_powered, c.system) << std::hex << c.ctrl_stat;
        EXPECT_EQ(rows.sticky_errors, c.sticky) << std::hex << c.ctrl_stat;
        EXPECT_EQ(rows.access_port, c.ap);
        EXPECT_EQ(rows.access_port_bank, c.bank);
    }
}
