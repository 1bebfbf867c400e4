// The ARM debug port model driven through its TAP, scan by scan, as a JTAG adapter drives it: a
// bypassed TAP sits nearer TDO so every access also proves the chain positioning.

#include <gtest/gtest.h>

#include "core/chain_driver.h"
#include "core/cortex_m_bus.h"
#include "core/jtag_debug_port.h"
#include "core/scenario.h"
#include "core/sim_chain.h"

using namespace qv::sim;

namespace {

// The debug port comes first in the list, which makes it position 0, the one Dap addresses. The
// second TAP has a 5-bit IR, so the two instruction registers differ in length and a shift by the
// wrong amount shows up.
std::string scenario_json(const std::string& debug_port) {
    return R"({"chains": {"c": {"devices": [
        {"name": "DAP", "idcode": "0x4BA00477", "ir_length": 4, "arm_debug_port": )" + debug_port + R"(},
        {"name": "OTHER", "idcode": "0x06413041", "ir_length": 5}]}}})";
}

// RAM covers 0x20000000 to 0x20000FFF. The first two words hold values that are easy to tell
// apart, and the third counts up by one every 10 us of simulated time. No cpuid is given, so the
// model uses its default core.
const char* kDebugPort = R"({"ram": [{"base": "0x20000000", "size": "0x1000"}],
    "words": [{"address": "0x20000000", "value": "0xC0FFEE00"}, {"address": "0x20000004", "value": "0x12345678"},
              {"address": "0x20000010", "value": 5, "increment_every_us": 10}]})";

// The debug and system power requests are made together, and power-up counts as done only when
// both acknowledgements are set.
constexpr std::uint32_t kPowerUp = jtag_dp::kCdbgPwrUpReq | jtag_dp::kCsysPwrUpReq;
constexpr std::uint32_t kBothAcks = jtag_dp::kCdbgPwrUpAck | jtag_dp::kCsysPwrUpAck;

// What one scan shifts out. Because accesses are posted, data belongs to the access before this
// scan, not to the one it starts.
struct Reply {
    std::uint32_t ack = 0;
    std::uint32_t data = 0;
};

// One debug port at chain position 0, reached with the other TAP in BYPASS.
class Dap {
public:
    // Ends with a TAP reset into the idle state, so the first scan starts from a known point.
    explicit Dap(const std::string& debug_port = kDebugPort) {
        auto s = parse_scenario(scenario_json(debug_port), ".");
        EXPECT_TRUE(s) << (s ? "" : s.error());
        chain_ = std::make_unique<SimChain>(s->chains.at("c"), nullptr);
        driver_ = std::make_unique<ChainDriver>(*chain_);
        driver_->reset_to_idle();
    }

    // Runs one access: it loads the instruction if needed, then shifts a request of data, address
    // and direction while the reply comes out. The reply is returned unchecked, so a caller that
    // cares about WAIT has to look at ack.
    Reply scan(DpScan which, std::uint8_t address, bool read, std::uint32_t data = 0) {
        // The instruction codes are 0xA for DPACC, 0xB for APACC and 0x8 for ABORT.
        const std::uint64_t ir = which == DpScan::Dpacc ? 0xA : which == DpScan::Apacc ? 0xB : 0x8;
        // The IR scan is skipped while the instruction stays the same, which also keeps
        // back-to-back accesses close together. ir_ starts at 0, which is none of the three codes,
        // so the first access always loads. A TAP reset through driver() would change the
        // instruction without ir_ knowing.
        if (ir != ir_) {
            EXPECT_TRUE(driver_->device_ir(0, ir));
        }
        ir_ = ir;
        // Bit 0 is the read flag, bits 1 and 2 hold address bits 2 and 3, and the data starts at
        // bit 3. Reading address 0xC gives 3 << 1 | 1 = 7, and writing 1 to address 4 gives 1 << 3
        // | 1 << 1 = 10.
        const std::uint64_t request = (std::uint64_t{data} << 3) | ((address >> 2 & 3u) << 1) | (read ? 1u : 0u);
        auto out = driver_->device_dr(0, value_to_bits(request, jtag_dp::kScanBits));
        EXPECT_TRUE(out);
        const std::uint64_t v = out ? bits_to_value(*out) : 0;
        // The reply has the same shape, with the 3-bit acknowledgement at the bottom and the data
        // above it.
        return {static_cast<std::uint32_t>(v & 7u), static_cast<std::uint32_t>(v >> 3)};
    }
    // A read's value comes with the next scan: RDBUFF collects it without starting anything.
    std::uint32_t dp_read(std::uint8_t address) {
        scan(DpScan::Dpacc, address, true);
        return scan(DpScan::Dpacc, jtag_dp::kRdbuff, true).data;
    }
    void dp_write(std::uint8_t address, std::uint32_t value) { scan(DpScan::Dpacc, address, false, value); }
    // Keeps only the bank bits of the register address and leaves the AP number at 0. Register
    // 0xF8 selects bank 0xF0, and the access itself then carries the remaining 0x8.
    void select(std::uint8_t ap_register) { dp_write(jtag_dp::kSelect, ap_register & 0xF0u); }
    // Takes three steps: the bank is selected, the read is started and RDBUFF collects the value.
    // When the AP cannot answer, the error shows in CTRL/STAT and not in the returned word.
    std::uint32_t ap_read(std::uint8_t reg) {
        select(reg);
        scan(DpScan::Apacc, reg & 0xCu, true);
        return scan(DpScan::Dpacc, jtag_dp::kRdbuff, true).data;
    }
    // The acknowledgement is not looked at. Tests find out whether the write took effect from
    // CTRL/STAT, from TAR or by reading back.
    void ap_write(std::uint8_t reg, std::uint32_t value) {
        select(reg);
        scan(DpScan::Apacc, reg & 0xCu, false, value);
    }
    // The acknowledgements can lag behind the request, so CTRL/STAT is polled up to four times.
    // The write replaces the whole register, so options such as overrun detection must be set
    // again after it.
    void power_up() {
        dp_write(jtag_dp::kCtrlStat, kPowerUp);
        for (int i = 0; i < 4; ++i)
            if ((dp_read(jtag_dp::kCtrlStat) & kBothAcks) == kBothAcks) return;
        ADD_FAILURE() << "the debug port never acknowledged the power-up request";
    }
    // Uses whatever access size and increment CSW holds, so a test sets CSW first. TAR is written
    // on each call, so an earlier increment does no harm.
    std::uint32_t read_memory(std::uint32_t address) {
        ap_write(mem_ap_reg::kTar, address);
        return ap_read(mem_ap_reg::kDrw);
    }
    void write_memory(std::uint32_t address, std::uint32_t value) {
        ap_write(mem_ap_reg::kTar, address);
        ap_write(mem_ap_reg::kDrw, value);
    }

    // Looks straight into the model without a scan, so checking TAR this way neither starts an
    // access nor changes the posted value.
    JtagDebugPort& port() { return *chain_->tap(0).debug_port(); }
    SimChain& chain() { return *chain_; }
    ChainDriver& driver() { return *driver_; }

private:
    // The driver is built on a reference to the chain, so the chain is declared first and
    // destroyed last.
    std::unique_ptr<SimChain> chain_;
    std::unique_ptr<ChainDriver> driver_;
    std::uint64_t ir_ = 0;
};

}  // namespace

TEST(ArmDebugPort, PowersUpOnRequestAndRefusesTheApBefore) {
    Dap dap;
    EXPECT_EQ(dap.dp_read(jtag_dp::kCtrlStat) & kBothAcks, 0u);
    // With the debug domain off nothing answers behind the AP: a sticky error, no value.
    EXPECT_EQ(dap.ap_read(mem_ap_reg::kIdr), 0u);
    EXPECT_TRUE(dap.dp_read(jtag_dp::kCtrlStat) & jtag_dp::kStickyErr);

    // Without clearing the flag here, the error caused by the early AP read would still be set in
    // the checks that follow.
    dap.dp_write(jtag_dp::kCtrlStat, kPowerUp | jtag_dp::kStickyErr);  // request, and clear the error
    const std::uint32_t first = dap.dp_read(jtag_dp::kCtrlStat);
    EXPECT_EQ(first & kBothAcks, 0u) << "the acknowledgements follow one read later";
    EXPECT_EQ(first & jtag_dp::kStickyErr, 0u) << "writing 1 clears a sticky flag";
    EXPECT_EQ(dap.dp_read(jtag_dp::kCtrlStat) & kBothAcks, kBothAcks);
    EXPECT_EQ(dap.ap_read(mem_ap_reg::kIdr), 0x24770011u);
    EXPECT_EQ(dap.ap_read(mem_ap_reg::kBase), 0xE00FF003u);

    dap.dp_write(jtag_dp::kCtrlStat, 0);  // powering down drops the acknowledgements again
    // This read is thrown away, because the acknowledgements change one read late on the way down
    // too.
    dap.dp_read(jtag_dp::kCtrlStat);
    EXPECT_EQ(dap.dp_read(jtag_dp::kCtrlStat) & kBothAcks, 0u);
}

TEST(ArmDebugPort, ReadsArePostedAndRdbuffCollectsTheLastOne) {
    Dap dap;
    dap.power_up();
    dap.ap_write(mem_ap_reg::kCsw, 0x12);  // words, single increment
    dap.ap_write(mem_ap_reg::kTar, 0x20000000);
    // Each DRW scan returns the value of the read before it.
    dap.scan(DpScan::Apacc, mem_ap_reg::kDrw, true);
    // The first DRW scan above only started the read of 0x20000000. This one returns that word and
    // starts the read of 0x20000004.
    EXPECT_EQ(dap.scan(DpScan::Apacc, mem_ap_reg::kDrw, true).data, 0xC0FFEE00u);
    const Reply last = dap.scan(DpScan::Dpacc, jtag_dp::kRdbuff, true);
    EXPECT_EQ(last.ack, jtag_dp::kAckOkFault);
    EXPECT_EQ(last.data, 0x12345678u);
    // RDBUFF starts no access: a second one returns the same word and TAR stays put.
    EXPECT_EQ(dap.scan(DpScan::Dpacc, jtag_dp::kRdbuff, true).data, 0x12345678u);
    // Two DRW reads of 4 bytes each moved TAR from 0x20000000 to 0x20000008, and the RDBUFF scans
    // added nothing.
    EXPECT_EQ(dap.port().ap().tar(), 0x20000008u);
}

// The increment stays inside a block: 4 KiB on a Cortex-M3 or M4 (the host reads across 1 KiB
// there without writing TAR again), the 1 KiB the architecture guarantees elsewhere.
TEST(ArmDebugPort, TarIncrementsBySizeInsideItsBlock) {
    // This cpuid makes the model a Cortex-M0+, which has the smaller 1 KiB block.
    const std::string m0 = R"({"cpuid": "0x410CC601", "ram": [{"base": "0x20000000", "size": "0x1000"}]})";
    struct Case {
        const char* what;
        std::uint32_t csw, start;
        int accesses;
        std::uint32_t expected_tar;
        const std::string* debug_port = nullptr;  // the Cortex-M4 of kDebugPort
    };
    // From 0x200003F8, three words end at 0x20000404 if the address may pass 1 KiB. In a 1 KiB
    // block the second step wraps from 0x200003FC to 0x20000000, and the third ends at 0x20000004.
    // The start at 0x20000FF8 does the same at the edge of 4 KiB.
    const Case cases[] = {
        {"word, single increment", 0x12, 0x20000000, 3, 0x2000000C},
        {"no increment", 0x02, 0x20000000, 3, 0x20000000},
        {"byte, single increment", 0x10, 0x20000001, 2, 0x20000003},
        {"halfword, single increment", 0x11, 0x20000000, 2, 0x20000004},
        {"an M4 goes on across 1 KiB", 0x12, 0x200003F8, 3, 0x20000404},
        {"an M4 wraps inside its 4 KiB block", 0x12, 0x20000FF8, 3, 0x20000004},
        {"an M0+ wraps inside its 1 KiB block", 0x12, 0x200003F8, 3, 0x20000004, &m0},
        {"packed request runs as single", 0x22, 0x20000000, 2, 0x20000008},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dap dap = c.debug_port ? Dap(*c.debug_port) : Dap();
        dap.power_up();
        dap.ap_write(mem_ap_reg::kCsw, c.csw);
        dap.ap_write(mem_ap_reg::kTar, c.start);
        // The TAR write left bank 0 selected, and DRW lies in the same bank, so plain APACC scans
        // reach it without another SELECT.
        for (int i = 0; i < c.accesses; ++i) dap.scan(DpScan::Apacc, mem_ap_reg::kDrw, true);
        EXPECT_EQ(dap.port().ap().tar(), c.expected_tar);
    }
    Dap dap;
    dap.power_up();
    dap.ap_write(mem_ap_reg::kCsw, 0x22);
    // The packed mode asked for with 0x20 comes back as 0x10, single increment.
    EXPECT_EQ(dap.ap_read(mem_ap_reg::kCsw) & 0x30u, 0x10u) << "a host tests packed support by reading CSW back";
}

TEST(ArmDebugPort, NarrowWritesTouchOnlyTheirLanesAndBankedRegistersDoNotMoveTar) {
    Dap dap;
    dap.power_up();
    dap.ap_write(mem_ap_reg::kCsw, 0x10);  // bytes, single increment
    dap.ap_write(mem_ap_reg::kTar, 0x20000002);
    dap.ap_write(mem_ap_reg::kDrw, 0x00AB0000);  // the byte travels on lane 2
    // Back to words without increment, so that the whole word can be read. Only byte 2 of
    // 0xC0FFEE00 has changed, from FF to AB.
    dap.ap_write(mem_ap_reg::kCsw, 0x02);
    EXPECT_EQ(dap.read_memory(0x20000000), 0xC0ABEE00u);

    dap.ap_write(mem_ap_reg::kTar, 0x20000000);
    // The banked registers reach the four words of the 16-byte block at TAR, so offset 4 reads
    // 0x20000004 and offset 8 below writes 0x20000008.
    EXPECT_EQ(dap.ap_read(mem_ap_reg::kBd0 + 4), 0x12345678u);
    dap.ap_write(mem_ap_reg::kBd0 + 8, 0x55AA55AA);
    EXPECT_EQ(dap.port().ap().tar(), 0x20000000u);
    EXPECT_EQ(dap.read_memory(0x20000008), 0x55AA55AAu);
}

TEST(ArmDebugPort, BusErrorsSetTheStickyFlagAndIdRegistersIgnoreWrites) {
    Dap dap;
    dap.power_up();
    dap.ap_write(mem_ap_reg::kCsw, 0x02);
    // Nothing is mapped at this address, and the value is ignored because only the error flag
    // matters.
    dap.read_memory(0x30000000);
    EXPECT_TRUE(dap.dp_read(jtag_dp::kCtrlStat) & jtag_dp::kStickyErr);
    // Cleared between the two accesses, so the next check proves that the write raised the flag by
    // itself.
    dap.dp_write(jtag_dp::kCtrlStat, kPowerUp | jtag_dp::kStickyErr);
    dap.write_memory(0x20001000, 1);  // just past the RAM
    EXPECT_TRUE(dap.dp_read(jtag_dp::kCtrlStat) & jtag_dp::kStickyErr);
    dap.dp_write(jtag_dp::kCtrlStat, kPowerUp | jtag_dp::kStickyErr);

    // The write is dropped without a bus error, which the check of the sticky flag at the end
    // confirms.
    dap.write_memory(cortex_m::kCpuid, 0);
    EXPECT_EQ(dap.read_memory(cortex_m::kCpuid), 0x410FC241u);
    // The entry is an offset from the table at 0xE00FF000. Adding 0xFFF0F000 wraps around 32 bits
    // to 0xE000E000, and the low bits, 3, mark the entry as present and in 32-bit format.
    EXPECT_EQ(dap.read_memory(cortex_m::kRomTable), 0xFFF0F003u) << "first ROM entry: the SCS";
    EXPECT_EQ(dap.read_memory(0xE000EFF0), 0x0Du) << "SCS component ID preamble";
    EXPECT_EQ(dap.dp_read(jtag_dp::kCtrlStat) & jtag_dp::kStickyErr, 0u);
}

TEST(ArmDebugPort, WaitRefusesTheScanUntilTheMemoryAccessEnds) {
    // With wait_tck at 200, a memory access keeps the port busy for 200 TCK cycles, longer than
    // the gap between two scans.
    Dap dap(R"({"wait_tck": 200, "ram": [{"base": "0x20000000", "size": "0x100"}],
                "words": [{"address": "0x20000000", "value": 7}]})");
    dap.power_up();
    dap.ap_write(mem_ap_reg::kCsw, 0x02);
    dap.ap_write(mem_ap_reg::kTar, 0x20000000);
    // Started with a bare scan, as is the next access. ap_write would send a SELECT first, and
    // that scan would meet the WAIT instead of the TAR write.
    dap.scan(DpScan::Apacc, mem_ap_reg::kDrw, true);
    // The next scan comes too soon: WAIT, and its TAR write is not carried out.
    EXPECT_EQ(dap.scan(DpScan::Apacc, mem_ap_reg::kTar, false, 0x20000040).ack, jtag_dp::kAckWait);
    // Idle clocks let the access run out without starting another one.
    dap.driver().idle_clocks(200);
    const Reply retry = dap.scan(DpScan::Dpacc, jtag_dp::kRdbuff, true);
    EXPECT_EQ(retry.ack, jtag_dp::kAckOkFault);
    // The refused scan has not disturbed the posted read, so its value can still be collected.
    EXPECT_EQ(retry.data, 7u);
    EXPECT_EQ(dap.port().ap().tar(), 0x20000000u);

    // ABORT ends a busy access at once.
    dap.scan(DpScan::Apacc, mem_ap_reg::kDrw, true);
    // Bit 0 of the ABORT data asks for the abort. No idle clocks follow, so the OK below can only
    // come from the abort and not from time passing.
    dap.scan(DpScan::Abort, 0, false, 1);
    EXPECT_EQ(dap.scan(DpScan::Dpacc, jtag_dp::kRdbuff, true).ack, jtag_dp::kAckOkFault);
}

TEST(ArmDebugPort, WaitWithOverrunDetectionDropsApAccessesUntilCleared) {
    Dap dap(R"({"wait_tck": 200, "ram": [{"base": "0x20000000", "size": "0x100"}]})");
    dap.power_up();
    // The write sets the whole register, so the power requests are repeated along with the new
    // option. Leaving them out would power the port down.
    dap.dp_write(jtag_dp::kCtrlStat, kPowerUp | jtag_dp::kOrunDetect);
    dap.ap_write(mem_ap_reg::kCsw, 0x02);
    dap.ap_write(mem_ap_reg::kTar, 0x20000000);
    // This write is here only to make the port busy, so that the next scan overruns it.
    dap.scan(DpScan::Apacc, mem_ap_reg::kDrw, false, 1);
    EXPECT_EQ(dap.scan(DpScan::Dpacc, jtag_dp::kCtrlStat, true).ack, jtag_dp::kAckWait);
    // CTRL/STAT can be read once the access has ended, and it then shows the overrun that the
    // early scan left behind.
    dap.driver().idle_clocks(200);
    EXPECT_TRUE(dap.dp_read(jtag_dp::kCtrlStat) & jtag_dp::kStickyOrun);
    // The SELECT inside this call is a DP write and is not the access being dropped; the TAR write
    // behind it is.
    dap.ap_write(mem_ap_reg::kTar, 0x20000040);
    EXPECT_EQ(dap.port().ap().tar(), 0x20000000u) << "dropped while STICKYORUN is set";
    // Writing 1 to STICKYORUN clears it, while the other bits keep power and overrun detection on.
    dap.dp_write(jtag_dp::kCtrlStat, kPowerUp | jtag_dp::kOrunDetect | jtag_dp::kStickyOrun);
    dap.ap_write(mem_ap_reg::kTar, 0x20000040);
    EXPECT_EQ(dap.port().ap().tar(), 0x20000040u);
}

TEST(ArmDebugPort, DhcsrShowsTheScenarioStateAndObeysKeyedHaltRequests) {
    using namespace cortex_m;
    struct Case {
        const char* state;
        std::uint32_t status;   // S_HALT, S_SLEEP, S_LOCKUP as read
        std::uint32_t resumed;  // the same after a halt and its release
    };
    // A halt replaces whichever state the scenario began with. After release a sleeping core
    // sleeps again, while a locked-up one has left lockup and runs.
    const Case cases[] = {
        {"running", 0, 0},
        {"halted", kSHalt, 0},
        {"sleeping", kSSleep, kSSleep},
        {"locked_up", kSLockup, 0},
    };
    // DHCSR has other status bits too, so the comparisons look at these three alone.
    constexpr std::uint32_t kStates = kSHalt | kSSleep | kSLockup;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Dap dap(std::string(R"({"core_state": ")") + c.state + "\"}");
        dap.power_up();
        dap.ap_write(mem_ap_reg::kCsw, 0x02);
        EXPECT_EQ(dap.read_memory(kDhcsr) & kStates, c.status);
        dap.write_memory(kDhcsr, kCDebugEn | kCHalt);  // no key: ignored
        EXPECT_EQ(dap.read_memory(kDhcsr) & kStates, c.status);
        // The same request with the key in place is accepted, so the key alone makes the
        // difference from the ignored write.
        dap.write_memory(kDhcsr, kDbgKey | kCDebugEn | kCHalt);
        EXPECT_EQ(dap.read_memory(kDhcsr) & kStates, kSHalt);
        // Releases the core by clearing the halt bit. Debug stays enabled, and the key is needed
        // for this write too.
        dap.write_memory(kDhcsr, kDbgKey | kCDebugEn);
        EXPECT_EQ(dap.read_memory(kDhcsr) & kStates, c.resumed);
    }
}

TEST(ArmDebugPort, CountingWordAdvancesWithSimulatedTimeAndKeepsCountingFromAWrite) {
    Dap dap;
    dap.power_up();
    dap.ap_write(mem_ap_reg::kCsw, 0x02);
    const std::uint32_t before = dap.read_memory(0x20000010);
    dap.chain().advance_us(1000);
    const std::uint32_t after = dap.read_memory(0x20000010);
    // 1000 us at one step per 10 us makes 100 steps. Comparing the difference avoids relying on
    // the first value, which already includes steps from the scans before it.
    EXPECT_GE(after - before, 100u);
    EXPECT_LT(after - before, 110u) << "one step per 10 us, plus the few microseconds the scans take";
    // Counting goes on from the written 0, so 100 us later the word holds at least 10. The upper
    // bound leaves room for the time the scans take.
    dap.write_memory(0x20000010, 0);
    dap.chain().advance_us(100);
    const std::uint32_t again = dap.read_memory(0x20000010);
    EXPECT_GE(again, 10u);
    EXPECT_LT(again, 20u);
}

TEST(ArmDebugPort, ScenarioErrorsNameTheMember) {
    struct Case {
        const char* device;
        const char* error;
    };
    // Each text is only a part of the expected message, enough to name the member at fault. The
    // last case, 0x100000000, is 2 to the power 32, one more than 32 bits can hold.
    const Case cases[] = {
        {R"({"ir_length": 5, "arm_debug_port": {}})", "ir_length: an ARM debug port has a 4-bit IR"},
        {R"({"ir_length": 4, "arm_debug_port": {"core_state": "dozing"}})", "arm_debug_port.core_state"},
        {R"({"ir_length": 4, "arm_debug_port": {"words": [{"address": 2}]}})", "words[0].address: must be word-aligned"},
        {R"({"ir_length": 4, "arm_debug_port": {"words": [{"value": 2}]}})", "words[0].address: is required"},
        {R"({"ir_length": 4, "arm_debug_port": {"ram": [{"base": 0, "size": 0}]}})", "ram[0]"},
        {R"({"ir_length": 4, "arm_debug_port": {"cpuid": "0x100000000"}})", "cpuid: must fit in 32 bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // The device is placed in an otherwise valid scenario, so the error can only come from the
        // device itself.
        auto s = parse_scenario(std::string(R"({"chains": {"c": {"devices": [)") + c.device + "]}}}", ".");
        ASSERT_FALSE(s);
        EXPECT_NE(s.error().find(c.error), std::string::npos) << s.error();
    }
    // The probe refers to a chain that the scenario does not define, and the message must give the
    // probe's index and member.
    auto probe = parse_scenario(R"({"debug_probes": [{"serial": "X", "chain": "none"}]})", ".");
    ASSERT_FALSE(probe);
    EXPECT_NE(probe.error().find("debug_probes[0].chain"), std::string::npos) << probe.error();
}
