/*
 * Exercises the JTAG simulator from its smallest parts up to a clocked chain: the TAP state
 * function, the BSDL reader, the pin generators, the scenario parser and the bit helpers. The
 * chain tests take one path: a scenario gives a chain description, SimChain is built from it, and
 * ChainDriver performs the scans. The driver is reset to idle before the first scan, so register
 * contents start from a known state. Where an EventLog is passed in, it is read afterwards to
 * check what each TAP saw, not only what came out of TDO.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "core/chain_driver.h"
#include "core/pin_generator.h"
#include "core/scenario.h"
#include "core/sim_bsdl.h"
#include "core/sim_chain.h"
#include "core/tap_state.h"

using namespace qv::sim;

namespace {

// A file that cannot be opened gives an empty string, so the failure shows up in the caller's
// check of the parsed result.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

const std::string kCycloneV = std::string(QV_TEST_FIXTURES) + "/bsdl/5CSEMA5F31C6.bsd";

}  // namespace

// The state diagram of IEEE 1149.1 (figure 6-1), one row per state: next state for TMS 0 and 1.
TEST(TapMachine, FollowsTheStandardStateTable) {
    using S = TapState;
    struct Row {
        S from, tms0, tms1;
    };
    const Row table[] = {
        {S::TestLogicReset, S::RunTestIdle, S::TestLogicReset},
        {S::RunTestIdle, S::RunTestIdle, S::SelectDrScan},
        {S::SelectDrScan, S::CaptureDr, S::SelectIrScan},
        {S::CaptureDr, S::ShiftDr, S::Exit1Dr},
        {S::ShiftDr, S::ShiftDr, S::Exit1Dr},
        {S::Exit1Dr, S::PauseDr, S::UpdateDr},
        {S::PauseDr, S::PauseDr, S::Exit2Dr},
        {S::Exit2Dr, S::ShiftDr, S::UpdateDr},
        {S::UpdateDr, S::RunTestIdle, S::SelectDrScan},
        {S::SelectIrScan, S::CaptureIr, S::TestLogicReset},
        {S::CaptureIr, S::ShiftIr, S::Exit1Ir},
        {S::ShiftIr, S::ShiftIr, S::Exit1Ir},
        {S::Exit1Ir, S::PauseIr, S::UpdateIr},
        {S::PauseIr, S::PauseIr, S::Exit2Ir},
        {S::Exit2Ir, S::ShiftIr, S::UpdateIr},
        {S::UpdateIr, S::RunTestIdle, S::SelectDrScan},
    };
    // Stops the test when a state has been added without a row here, before the loop could pass on
    // an incomplete table.
    ASSERT_EQ(std::size(table), static_cast<std::size_t>(kTapStateCount));
    for (const Row& row : table) {
        SCOPED_TRACE(std::string(tap_state_name(row.from)));
        EXPECT_EQ(next_tap_state(row.from, false), row.tms0);
        EXPECT_EQ(next_tap_state(row.from, true), row.tms1);
    }
    // Five TMS ones reach Test-Logic-Reset from every state.
    for (int s = 0; s < kTapStateCount; ++s) {
        // The cast relies on the enumerators running from 0 to kTapStateCount - 1 without gaps.
        TapState state = static_cast<TapState>(s);
        // Five is the least that works: Shift-DR goes through Exit1-DR, Update-DR, Select-DR-Scan
        // and Select-IR-Scan, and arrives only on the fifth one.
        for (int i = 0; i < 5; ++i) state = next_tap_state(state, true);
        EXPECT_EQ(state, TapState::TestLogicReset) << tap_state_name(static_cast<TapState>(s));
    }
}

TEST(SimBsdl, ReadsTheCycloneVFixture) {
    auto bsdl = read_bsdl_summary(read_file(kCycloneV));
    ASSERT_TRUE(bsdl) << bsdl.error();
    EXPECT_EQ(bsdl->entity, "CYCLONE_V_5CSEMA5F31");
    EXPECT_EQ(bsdl->ir_length, 10);
    EXPECT_EQ(bsdl->boundary_length, 1485);
    EXPECT_EQ(bsdl->cells.size(), 1485u);
    EXPECT_EQ(bsdl->idcode, 0x02D120DDu);
    // Opcode strings are written with the most significant bit first, so this one is the value 5
    // that the SAMPLE chain test loads as 0b0000000101.
    EXPECT_EQ(bsdl->opcodes.at("SAMPLE").front(), "0000000101");
    EXPECT_EQ(bsdl->opcodes.at("EXTEST").front(), "0000001111");
    EXPECT_EQ(bsdl->pin_map.at("IOAF14"), "AF14");
    // A user I/O has an input cell and an output3 cell whose control cell sits between them.
    std::vector<int> cells = level_cells_of_port(*bsdl, "AF14");
    // Fatal, because the next checks index both entries.
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[1], cells[0] + 2);
    // With the input at cell n, the control is n + 1 and the output n + 2. The SAMPLE chain test
    // below relies on this layout when it reads a port's control cell as its first cell + 1.
    EXPECT_EQ(bsdl->cells[static_cast<std::size_t>(cells[1])].control_cell, cells[0] + 1);
}

TEST(SimBsdl, RefusesBrokenDescriptions) {
    // The third text has a 3-bit opcode for a 4-bit instruction register, and the fourth puts cell
    // 5 in a register of one cell. Only the refusal is checked; the label just identifies the case
    // in a failure.
    const std::pair<const char*, const char*> cases[] = {
        {"no entity", "attribute INSTRUCTION_LENGTH of X : entity is 4;"},
        {"no IR length", "entity X is attribute BOUNDARY_LENGTH of X : entity is 3; end X;"},
        {"opcode length", "entity X is attribute INSTRUCTION_LENGTH of X : entity is 4;"
                          " attribute BOUNDARY_LENGTH of X : entity is 1;"
                          " attribute INSTRUCTION_OPCODE of X : entity is \"BYPASS (111)\"; end X;"},
        {"cell outside", "entity X is attribute INSTRUCTION_LENGTH of X : entity is 4;"
                         " attribute BOUNDARY_LENGTH of X : entity is 1;"
                         " attribute BOUNDARY_REGISTER of X : entity is \"5 (BC_1, A, input, X)\"; end X;"},
    };
    for (const auto& [what, text] : cases) EXPECT_FALSE(read_bsdl_summary(text)) << what;
}

TEST(PinGenerator, LevelsFollowTheirTicks) {
    struct Case {
        const char* what;
        PinGenerator gen;
        std::vector<int> levels;  // ticks 0..n-1
    };
    // The low half comes first: with period 4, ticks 0 and 1 are low, 2 and 3 high.
    PinGenerator clock{.kind = GeneratorKind::Clock, .period = 4};
    // High for width ticks from the offset, then again each period: ticks 1 and 2, then 6 and 7.
    // Tick 0 lies before the offset and reads the opposite level.
    PinGenerator pulse{.kind = GeneratorKind::Pulse, .level = 1, .period = 5, .width = 2, .offset = 1};
    // Bit 1 of the tick number, so the level changes every two ticks.
    PinGenerator counter{.kind = GeneratorKind::Counter, .bit = 1};
    // The new level already holds at tick 3 itself, not one tick later.
    PinGenerator step{.kind = GeneratorKind::Step, .at = 3, .from = 0, .to = 1};
    const Case cases[] = {
        {"clock", clock, {0, 0, 1, 1, 0, 0, 1, 1}},
        {"pulse", pulse, {0, 1, 1, 0, 0, 0, 1, 1}},
        {"counter bit 1", counter, {0, 0, 1, 1, 0, 0, 1, 1}},
        {"step", step, {0, 0, 0, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        std::vector<int> got;
        // Simulated time stays 0 here, so the changing levels can come only from the capture
        // index.
        for (std::uint64_t t = 0; t < c.levels.size(); ++t) got.push_back(c.gen.level_at(t, 0));
        EXPECT_EQ(got, c.levels) << c.what;
    }
    PinGenerator timed{.kind = GeneratorKind::Clock, .time_base = TimeBase::Microsecond, .period = 10};
    // Half of a 10 µs period is 5 µs, so 4 and 5 sit on either side of the edge while the capture
    // index stays 0.
    EXPECT_EQ(timed.level_at(0, 4), 0);
    EXPECT_EQ(timed.level_at(0, 5), 1);
    // A host-clock generator ignores the capture index and simulated time alike.
    PinGenerator host{.kind = GeneratorKind::Clock, .time_base = TimeBase::HostClock, .period = 200'000};
    // The half period is 100,000. A simulated time of 150,000 would read high if it were used, so
    // a 0 shows that the third argument decides; the next check turns this round.
    EXPECT_EQ(host.level_at(7, 150'000, 99'999), 0);
    EXPECT_EQ(host.level_at(7, 0, 100'000), 1);
    EXPECT_EQ(host.level_at(0, 0, 200'000), 0);
}

TEST(Scenario, HostClockTimeBaseIsReadAndAnUnknownOneNamed) {
    auto good = parse_scenario(R"({"chains":{"c":{"devices":[{"name":"t","ir_length":4,"boundary_length":4,
        "generators":[{"cell":1,"kind":"clock","period":20000,"time_base":"host_clock"}]}]}}})",
                               ".");
    ASSERT_TRUE(good) << good.error();
    ASSERT_EQ(good->chains.at("c").taps.at(0).drives.size(), 1u);
    EXPECT_EQ(good->chains.at("c").taps.at(0).drives.at(0).generator.time_base, TimeBase::HostClock);
    auto bad = parse_scenario(R"({"chains":{"c":{"devices":[{"name":"t","ir_length":4,"boundary_length":4,
        "generators":[{"cell":1,"kind":"clock","time_base":"wall"}]}]}}})",
                              ".");
    ASSERT_FALSE(bad);
    // The input says only "wall", so finding "host_clock" shows that the message names an accepted
    // value.
    EXPECT_NE(bad.error().find("host_clock"), std::string::npos) << bad.error();
}

namespace {

Scenario load_de1() {
    auto s = load_scenario_file(std::string(QV_SIM_SCENARIOS_DIR) + "/de1_soc.json");
    // A fatal gtest assertion cannot be used in a function that returns a value. On failure the
    // caller gets an empty Scenario and must check that its chain exists.
    EXPECT_TRUE(s) << (s ? "" : s.error());
    return s ? std::move(s.value()) : Scenario{};
}

}  // namespace

TEST(SimChain, ResetSelectsIdcodeOrBypassAndIrCapturesZeroOne) {
    // Devices are listed from TDI to TDO, so "with id" is shifted out first. "plain" has no IDCODE
    // and therefore selects BYPASS after reset.
    auto scenario = parse_scenario(R"({"chains":{"c":{"devices":[
        {"name":"plain","ir_length":5,"boundary_length":4},
        {"name":"with id","ir_length":4,"idcode":"0x4BA00477","instructions":{"IDCODE":"1110"}}]}}})",
                                   ".");
    ASSERT_TRUE(scenario) << scenario.error();
    // Declared before the chain that receives its address, so it is destroyed after it.
    EventLog log;
    SimChain chain(scenario->chains.at("c"), &log);
    ChainDriver driver(chain);
    driver.reset_to_idle();
    // DR after reset: the device nearest TDO (with id) gives its 32-bit IDCODE, then a BYPASS 0.
    Bits dr = driver.scan_dr(Bits(40, 1));
    EXPECT_EQ(bits_to_value(Bits(dr.begin(), dr.begin() + 32)), 0x4BA00477u);
    EXPECT_EQ(dr[32], 0);
    EXPECT_EQ(dr[33], 1);  // the ones shifted in at TDI come out after the chain
    // IR capture is ...01 in every device.
    Bits ir = driver.scan_ir(Bits(9, 1));
    EXPECT_EQ(bits_to_value(ir), 0b00001'0001u);
    EXPECT_EQ(chain.tap(0).instruction_name(), "BYPASS");
    // One IR scan is logged once for each of the two TAPs.
    ASSERT_EQ(log.ir_updates().size(), 2u);
}

TEST(SimChain, SampleCapturesGeneratorLevelsAndLogsTheShifts) {
    Scenario s = load_de1();
    // Catches the empty Scenario that load_de1() returns on failure, before at() would throw.
    ASSERT_TRUE(s.chains.contains("de1"));
    EventLog log;
    SimChain chain(s.chains.at("de1"), &log);
    ChainDriver driver(chain);
    driver.reset_to_idle();
    const BsdlSummary& bsdl = *chain.tap(1).spec().bsdl;
    // Loads SAMPLE into TAP 1 and leaves the other device in BYPASS, as the log checks below
    // confirm.
    ASSERT_TRUE(driver.device_ir(1, 0b0000000101));
    const int clock_cell = level_cells_of_port(bsdl, "AF14")[0];
    const int sw0 = level_cells_of_port(bsdl, "AB12")[0];
    const int key0 = level_cells_of_port(bsdl, "AA14")[0];
    const std::vector<int> ledr1 = level_cells_of_port(bsdl, "W16");
    for (int capture = 0; capture < 20; ++capture) {
        // Each call makes one boundary capture, so the loop counter equals the generators' capture
        // index. The result is indexed directly by boundary cell number.
        auto bits = driver.device_dr(1, Bits(1485, 0));
        ASSERT_TRUE(bits);
        SCOPED_TRACE(capture);
        EXPECT_EQ((*bits)[static_cast<std::size_t>(clock_cell)], capture % 2);
        EXPECT_EQ((*bits)[static_cast<std::size_t>(sw0)], 1);
        // The level changes at capture 16, which is why the loop has to run past it.
        EXPECT_EQ((*bits)[static_cast<std::size_t>(key0)], capture >= 16 ? 1 : 0);
        // Bit 1 of the capture number gives 0, 0, 1, 1, and the port's input and output cells must
        // agree on it.
        for (int cell : ledr1) EXPECT_EQ((*bits)[static_cast<std::size_t>(cell)], (capture >> 1) & 1);
        // A driven output's control cell holds the enable value; an undriven one the disable value.
        EXPECT_EQ((*bits)[static_cast<std::size_t>(ledr1[0] + 1)], 0);
        EXPECT_EQ((*bits)[static_cast<std::size_t>(sw0 + 1)], 1);
    }
    std::vector<IrUpdate> irs = log.ir_updates();
    ASSERT_EQ(irs.size(), 2u);
    EXPECT_EQ(irs[1].instruction, "SAMPLE");
    EXPECT_EQ(irs[0].instruction, "BYPASS");
    std::uint64_t boundary_shifts = 0;
    for (const DrShift& d : log.dr_shifts()) {
        // The other TAP logs the same scans for its bypass register, so they are left out of the
        // count.
        if (d.tap != 1) continue;
        ++boundary_shifts;
        EXPECT_EQ(d.register_name, "BOUNDARY");
        EXPECT_EQ(d.bit_count, 1486u);  // every TAP sees the whole chain's clocks: 1485 + the HPS bypass bit
        EXPECT_TRUE(d.all_zero);
    }
    // Exactly one shift per device_dr() call: neither the reset nor the IR scan may add one for
    // this TAP.
    EXPECT_EQ(boundary_shifts, 20u);
    EXPECT_EQ(chain.tap(1).boundary_captures(), 20u);
}

TEST(SimChain, StuckTdoHidesTheChain) {
    auto s = load_scenario_file(std::string(QV_SIM_SCENARIOS_DIR) + "/broken_chain.json");
    ASSERT_TRUE(s) << s.error();
    SimChain chain(s->chains.at("board"), nullptr);
    ChainDriver driver(chain);
    driver.reset_to_idle();
    // Ones go in, so the zeros cannot be TDI coming back through the chain.
    EXPECT_EQ(driver.scan_dr(Bits(64, 1)), Bits(64, 0));
}

TEST(Scenario, ReportsWhereAFieldIsWrong) {
    // Each label is also the text the error must contain, except for "not JSON". The bad values
    // sit just past a limit where there is one: cell 2 of a 2-cell register, or 256 for a byte.
    const std::pair<const char*, const char*> cases[] = {
        {"not JSON", "{"},
        {"chains.c", R"({"chains":{"c":{"devices":"x"}}})"},
        {"ir_length", R"({"chains":{"c":{"devices":[{"ir_length":1}]}}})"},
        {"unknown generator kind", R"({"chains":{"c":{"devices":[{"ir_length":4,"boundary_length":2,
            "generators":[{"cell":0,"kind":"sine"}]}]}}})"},
        {"cell outside", R"({"chains":{"c":{"devices":[{"ir_length":4,"boundary_length":2,
            "generators":[{"cell":2}]}]}}})"},
        {"no chain named", R"({"ftdi":[{"chain":"missing"}]})"},
        {"port or pin needs", R"({"chains":{"c":{"devices":[{"ir_length":4,"boundary_length":2,
            "generators":[{"port":"A"}]}]}}})"},
        {"sync_reply", R"({"ftdi":[{"faults":{"sync_reply":[256]}}]})"},
    };
    for (const auto& [expected, text] : cases) {
        auto s = parse_scenario(text, ".");
        // Fatal, since error() is read next and is meaningful only after a refusal.
        ASSERT_FALSE(s) << expected;
        if (std::string(expected) != "not JSON") {
            EXPECT_NE(s.error().find(expected), std::string::npos) << s.error();
        }
    }
}

TEST(HexBits, ConvertsBothWays) {
    // The 0x prefix and the underscore are skipped, and the value is padded to the requested 12
    // bits, which print as three digits.
    auto bits = hex_to_bits("0x1_F", 12);
    ASSERT_TRUE(bits);
    EXPECT_EQ(bits_to_value(*bits), 0x1Fu);
    EXPECT_EQ(bits_to_hex(*bits), "01F");
    // Ten bits round up to three hex digits.
    EXPECT_EQ(bits_to_hex(value_to_bits(0x105, 10)), "105");
    EXPECT_FALSE(hex_to_bits("FF", 5));  // more bits than the register holds
    EXPECT_FALSE(hex_to_bits("xyz", 8));
}
