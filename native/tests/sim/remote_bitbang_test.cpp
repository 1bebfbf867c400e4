// The remote_bitbang protocol over a simulated chain, byte by byte as OpenOCD sends it.

#include <gtest/gtest.h>

#include "core/scenario.h"
#include "core/sim_chain.h"
#include "remote_bitbang/bitbang_session.h"

using namespace qv::sim;

namespace {

// One TCK cycle: TCK low with TMS/TDI set, an optional TDO read, then the rising edge.
std::string cycle(bool tms, bool tdi, bool read) {
    const char low = static_cast<char>('0' + (tms ? 2 : 0) + (tdi ? 1 : 0));
    return std::string(1, low) + (read ? "R" : "") + static_cast<char>(low + 4);
}

std::string tms_path(std::initializer_list<int> tms) {
    std::string out;
    for (int t : tms) out += cycle(t != 0, false, false);
    return out;
}

// From Run-Test/Idle: shift `bits` data bits reading TDO, back to Run-Test/Idle.
std::string dr_read(int bits) {
    std::string out = tms_path({1, 0, 0});
    for (int i = 0; i < bits; ++i) out += cycle(i + 1 == bits, true, true);
    return out + tms_path({1, 0});
}

std::uint64_t value_of(const std::string& answers) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < answers.size() && i < 64; ++i)
        if (answers[i] == '1') v |= std::uint64_t{1} << i;
    return v;
}

}  // namespace

TEST(RemoteBitbang, ReadsTheChainIdcodesAndResetsOnTrst) {
    auto s = load_scenario_file(std::string(QV_SIM_SCENARIOS_DIR) + "/stm32f4_remote_bitbang.json");
    ASSERT_TRUE(s) << s.error();
    SimChain chain(s->chains.at(s->debug_probes.at(0).chain), nullptr);
    BitbangSession session(chain);

    // Test-Logic-Reset selects IDCODE: the debug port (nearest TDO) comes out first.
    const std::string ids = session.feed("B" + tms_path({1, 1, 1, 1, 1, 0}) + dr_read(64) + "b");
    ASSERT_EQ(ids.size(), 64u);
    EXPECT_EQ(value_of(ids) & 0xFFFFFFFFu, 0x4BA00477u);
    EXPECT_EQ(value_of(ids) >> 32, 0x06413041u);

    // BYPASS everywhere (IR all ones), then TRST: IDCODE is selected again without any TMS reset.
    std::string ir = tms_path({1, 1, 0, 0});
    for (int i = 0; i < 9; ++i) ir += cycle(i == 8, true, false);
    session.feed(ir + tms_path({1, 0}));
    EXPECT_EQ(value_of(session.feed(dr_read(2))), 0u) << "two bypass bits capture 0";
    session.feed("tr");  // TRST asserted, then released
    EXPECT_EQ(value_of(session.feed(tms_path({0}) + dr_read(32))), 0x4BA00477u);

    EXPECT_FALSE(session.quit());
    EXPECT_EQ(session.feed("Q" + dr_read(4)), "") << "nothing runs after quit";
    EXPECT_TRUE(session.quit());
}
