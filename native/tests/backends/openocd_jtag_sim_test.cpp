// Boundary scan through the real openocd over `remote_bitbang` against the simulated chains:
// the chain read on one and two TAPs, the declaration checked against the cable, a capture of
// the DE1-SoC's FPGA with the HPS debug port in BYPASS, the TCK, and openocd killed mid-capture.

#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>
#include <nlohmann/json.hpp>

#include "backends/openocd_jtag/openocd_capture.h"
#include "backends/openocd_jtag/openocd_jtag_link.h"
#include "backends/scan_session.h"
#include "core/scenario.h"
#include "formats/bsdl/bsdl_reader.h"
#include "platform/process.h"
#include "support/simulated_probe.h"
#include "support/test_files.h"
#include "support/wait_until.h"
#include "testing/sim_environment.h"

namespace oj = qv::backends::openocd_jtag;
namespace fs = std::filesystem;
using nlohmann::json;
using oj::JtagLinkErrorKind;
using qv::backends::ScanRecord;
using qv::backends::ScanSession;
using qv::backends::ScanSetup;
using qv::test::SimulatedProbe;

namespace {

const fs::path kScenarios = QV_SIM_SCENARIOS_DIR;
const fs::path kCycloneBsdl = fs::path(QV_TEST_FIXTURES) / "bsdl" / "5CSEMA5F31C6.bsd";
constexpr std::uint32_t kHps = 0x4BA00477u;
constexpr std::uint32_t kCyclone = 0x02D120DDu;
const std::vector<oj::TapDeclaration> kDe1Chain = {{kHps, 4}, {kCyclone, 10}};

oj::AdapterConfig adapter_for(const SimulatedProbe& probe) { return {"", std::nullopt, probe.adapter_commands()}; }

// The Cyclone V's SAMPLE and boundary register from the project's BSDL.
ScanSetup cyclone_setup() {
    auto device = qv::formats::bsdl::parse_bsdl_file(kCycloneBsdl);
    EXPECT_TRUE(device.ok());
    ScanSetup setup;
    setup.ir_length = device->ir_length;
    const std::uint64_t sample = device->sample_instruction->value;
    for (std::uint32_t i = 0; i < (setup.ir_length + 7) / 8; ++i)
        setup.ir_bytes.push_back(static_cast<std::uint8_t>(sample >> (8 * i)));
    setup.dr_length = *device->bsr_length;
    setup.dr_fill.assign((setup.dr_length + 7) / 8, 0);
    setup.scans_per_batch = 16;
    return setup;
}

std::vector<ScanRecord> collect(ScanSession& session, std::size_t at_least) {
    std::vector<ScanRecord> out;
    const auto take = [&] {
        for (auto got = session.batches.try_recv(); got.has_value(); got = session.batches.try_recv())
            for (auto& s : got->scans) out.push_back(std::move(s));
    };
    (void)qv::test::wait_until([&] {
        take();
        return out.size() >= at_least || !session.worker_running();
    });
    take();
    return out;
}

int bit(const ScanRecord& scan, int cell) { return (scan.dr_bytes[cell / 8] >> (cell % 8)) & 1; }

// The events the simulator has written so far; a line it is still writing is left for later.
std::vector<json> log_events(const fs::path& log) {
    std::ifstream in(log);
    std::vector<json> out;
    for (std::string line; std::getline(in, line);) {
        json event = json::parse(line, nullptr, false);
        if (!event.is_discarded()) out.push_back(std::move(event));
    }
    return out;
}

class OpenOcdJtag : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qv::platform::find_program("openocd")) GTEST_SKIP() << "openocd is not installed (scripts/install-deps.sh)";
    }
    qv::test::TempFolder dir_;
};

}  // namespace

TEST_F(OpenOcdJtag, ReadsTheChainAndChecksItsDeclaration) {
    struct Case {
        const char* scenario;
        std::vector<std::optional<std::uint32_t>> idcodes;  // from the TDI end
        std::vector<oj::TapDeclaration> chain;
    };
    const Case cases[] = {{"single_tap_remote_bitbang.json", {kCyclone}, {{kCyclone, 10}}},
                          {"de1_soc_remote_bitbang.json", {kHps, kCyclone}, kDe1Chain}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        SimulatedProbe probe(kScenarios / c.scenario);
        ASSERT_TRUE(probe.ready());
        auto link = oj::OpenOcdJtagLink::open(adapter_for(probe));
        ASSERT_TRUE(link) << link.error().message();
        EXPECT_EQ(link->read_idcodes().value(), c.idcodes);
        EXPECT_EQ(link->read_idcodes().value(), c.idcodes) << "a second read probes the chain again";
        const auto declared = link->declare_chain(c.chain);
        ASSERT_TRUE(declared) << declared.error().message();
        EXPECT_EQ(link->declared_chain(), c.chain);
        EXPECT_EQ(link->read_idcodes().value(), c.idcodes) << "reading again leaves the declared state";
        EXPECT_TRUE(link->declared_chain().empty());
    }
}

TEST_F(OpenOcdJtag, OpenOcdOutlivesTheJobThreadsThatStartedIt) {
    SimulatedProbe probe(kScenarios / "de1_soc_remote_bitbang.json");
    ASSERT_TRUE(probe.ready());
    // As the window does: connect, then read and declare on job threads that end.
    std::optional<oj::OpenOcdJtagLink> link;
    std::thread([&] {
        auto opened = oj::OpenOcdJtagLink::open(adapter_for(probe));
        ASSERT_TRUE(opened) << opened.error().message();
        link.emplace(std::move(opened).value());
    }).join();
    ASSERT_TRUE(link);
    std::thread([&] { EXPECT_TRUE(link->declare_chain(kDe1Chain)); }).join();
    auto session = oj::start_openocd_capture(*link, 2, cyclone_setup());
    ASSERT_TRUE(session) << session.error().message();
    EXPECT_GE(collect(*session, 16).size(), 16u);
    EXPECT_TRUE(session->final_error.try_recv().empty()) << "openocd still runs";
    EXPECT_TRUE(session->stop().result.ok());
}

TEST_F(OpenOcdJtag, RefusesADeclarationTheCableDoesNotBearOut) {
    SimulatedProbe probe(kScenarios / "de1_soc_remote_bitbang.json");
    ASSERT_TRUE(probe.ready());
    auto link = oj::OpenOcdJtagLink::open(adapter_for(probe));
    ASSERT_TRUE(link) << link.error().message();
    struct Case {
        const char* what;
        std::vector<oj::TapDeclaration> chain;
        const char* named;  // in the message
    };
    const Case cases[] = {
        {"HPS IR length 5", {{kHps, 5}, {kCyclone, 10}}, "not 15 bits long in all"},
        {"HPS IR length 3", {{kHps, 3}, {kCyclone, 10}}, "IR capture error"},
        {"FPGA IDCODE wrong", {{kHps, 4}, {0x02B050DDu, 10}}, "device 2 reads IDCODE 0x02d120dd where 0x02b050dd"},
        {"only the FPGA", {{kCyclone, 10}}, "OpenOCD found 2 devices where 1 was declared"},
        {"order reversed", {{kCyclone, 10}, {kHps, 4}}, "IR capture error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto refused = link->declare_chain(c.chain);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, JtagLinkErrorKind::ChainMismatch) << refused.error().message();
        EXPECT_NE(refused.error().message().find(c.named), std::string::npos) << refused.error().message();
        EXPECT_TRUE(link->declared_chain().empty()) << "a refused chain is never scanned";
        auto capture = oj::start_openocd_capture(*link, 2, cyclone_setup());
        ASSERT_FALSE(capture);
        EXPECT_EQ(capture.error().message(), "Declare the JTAG chain's devices before capturing through OpenOCD.");
    }
    ASSERT_TRUE(link->declare_chain(kDe1Chain)) << "the link recovers once the chain is declared right";
}

TEST_F(OpenOcdJtag, CapturesTheFpgaWithTheHpsPortInBypass) {
    const fs::path log = dir_.path() / "sim.jsonl";
    const fs::path scenario_file = kScenarios / "de1_soc_remote_bitbang.json";
    SimulatedProbe probe(scenario_file, log);
    ASSERT_TRUE(probe.ready());
    auto link = oj::OpenOcdJtagLink::open(adapter_for(probe));
    ASSERT_TRUE(link) << link.error().message();
    ASSERT_TRUE(link->declare_chain(kDe1Chain));

    const ScanSetup setup = cyclone_setup();
    auto session = oj::start_openocd_capture(*link, 2, setup);
    ASSERT_TRUE(session) << session.error().message();
    std::vector<ScanRecord> scans = collect(*session, 100);
    auto stopped = session->stop();
    ASSERT_TRUE(stopped.result.ok()) << stopped.result.error().message();
    for (auto& s : stopped.leftover) scans.push_back(std::move(s));
    ASSERT_GE(scans.size(), 100u);
    EXPECT_TRUE(session->final_error.try_recv().disconnected()) << "a stop asked for reports nothing";

    // Every level the simulator's generators drive per capture, CLOCK_50 toggling among them.
    auto scenario = qv::sim::load_scenario_file(scenario_file);
    ASSERT_TRUE(scenario.ok()) << scenario.error();
    const qv::sim::TapSpec& fpga = scenario->chains.at("de1").taps.at(1);
    int compared = 0;
    for (std::size_t k = 0; k < scans.size(); ++k) {
        ASSERT_EQ(scans[k].scan_index, k);
        ASSERT_EQ(scans[k].dr_bytes.size(), setup.dr_fill.size());
        if (k > 0) ASSERT_GE(scans[k].time_us, scans[k - 1].time_us);
        for (const qv::sim::CellDrive& drive : fpga.drives) {
            if (drive.generator.time_base != qv::sim::TimeBase::Capture) continue;
            ASSERT_EQ(bit(scans[k], drive.cell), drive.generator.level_at(k, 0)) << "scan " << k << " cell " << drive.cell;
            ++compared;
        }
    }
    EXPECT_GT(compared, 1000);

    // The simulator writes a shift to its log as the TAP leaves it, which can be a moment after
    // OpenOCD has read the shift's bits back: let the log catch up with the last scan.
    const auto boundary_shifts_logged = [&] {
        std::size_t count = 0;
        for (const json& event : log_events(log))
            count += event.value("event", "") == "dr_shift" && event.value("register", "") == "BOUNDARY";
        return count;
    };
    EXPECT_TRUE(qv::test::wait_until([&] { return boundary_shifts_logged() >= scans.size(); }));

    // SAMPLE into the FPGA once, BYPASS into the HPS port, EXTEST never; zeros into the register.
    std::map<std::string, std::set<std::string>> loads;  // TAP -> instructions loaded
    int sample_loads = 0;
    std::size_t boundary_shifts = 0;
    for (const json& event : log_events(log)) {
        const std::string kind = event.value("event", "");
        if (kind == "ir_update") {
            loads[event.value("tap_name", "")].insert(event.value("instruction", ""));
            if (event.value("instruction", "") == "SAMPLE") ++sample_loads;
        } else if (kind == "dr_shift" && event.value("register", "") == "BOUNDARY") {
            EXPECT_TRUE(event.value("all_zero", false));
            EXPECT_EQ(event.value("bits", 0), 1486) << "the boundary register and the HPS port's bypass bit";
            ++boundary_shifts;
        }
    }
    EXPECT_EQ(loads["SOCVHPS"], (std::set<std::string>{"BYPASS"}));
    EXPECT_EQ(loads["5CSEMA5"], (std::set<std::string>{"BYPASS", "SAMPLE"}));
    EXPECT_EQ(sample_loads, 1);
    EXPECT_GE(boundary_shifts, scans.size());
}

TEST_F(OpenOcdJtag, SetsTckThroughAdapterSpeed) {
    // OpenOCD's dummy adapter takes a clock and rounds it to one it can divide down to.
    auto dummy = oj::OpenOcdJtagLink::open({"", std::nullopt, "adapter driver dummy; transport select jtag"});
    ASSERT_TRUE(dummy) << dummy.error().message();
    EXPECT_EQ(dummy->set_tck(1'500'000).value(), 1'523'000u);
    EXPECT_EQ(dummy->requested_tck_hz(), 1'500'000u);

    // remote_bitbang has no clock to set: OpenOCD's own reason, and the link goes on.
    SimulatedProbe probe(kScenarios / "single_tap_remote_bitbang.json");
    ASSERT_TRUE(probe.ready());
    auto link = oj::OpenOcdJtagLink::open(adapter_for(probe));
    ASSERT_TRUE(link) << link.error().message();
    const auto refused = link->set_tck(2'000'000);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              "OpenOCD cannot set this adapter's TCK: Translation from khz to adapter speed not implemented");
    EXPECT_EQ(link->read_idcodes().value(), (std::vector<std::optional<std::uint32_t>>{kCyclone}));
}

TEST_F(OpenOcdJtag, OpenOcdGoneMidCaptureEndsItWithTheScansKept) {
    struct Case {
        const char* what;
        bool unplug;                       // the cable goes, rather than openocd
        std::set<std::string> reports;    // any one of them
    };
    const Case cases[] = {
        {"openocd killed", false, {"OpenOCD exited during the capture (signal: 9); the scans read before it are kept."}},
        // openocd 0.12 either fails the scan or aborts on a remote_bitbang socket that closed.
        {"cable unplugged",
         true,
         {"The adapter stopped scanning during the capture (drscan: jtag execute failed); the scans read before it "
          "are kept. Check the cable and the board's power.",
          "OpenOCD exited during the capture (signal: 6); the scans read before it are kept."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedProbe probe(kScenarios / "de1_soc_remote_bitbang.json");
        ASSERT_TRUE(probe.ready());
        auto link = oj::OpenOcdJtagLink::open(adapter_for(probe));
        ASSERT_TRUE(link) << link.error().message();
        ASSERT_TRUE(link->declare_chain(kDe1Chain));
        auto session = oj::start_openocd_capture(*link, 2, cyclone_setup());
        ASSERT_TRUE(session) << session.error().message();
        std::vector<ScanRecord> scans = collect(*session, 32);
        ASSERT_GE(scans.size(), 32u);

        const auto children = qv::test::openocd_children();
        ASSERT_EQ(children.size(), 1u) << "one openocd per connection";
        if (c.unplug) {
            probe.unplug();
        } else {
            kill(children.front(), SIGKILL);
        }
        ASSERT_TRUE(qv::test::wait_until([&] { return !session->worker_running(); }));
        std::string report;
        ASSERT_TRUE(qv::test::wait_until([&] {
            auto got = session->final_error.try_recv();
            if (got.has_value()) report = std::move(*got);
            return !report.empty();
        }));
        EXPECT_TRUE(c.reports.contains(report)) << report;

        auto stopped = session->stop();
        ASSERT_FALSE(stopped.result.ok());
        EXPECT_EQ(stopped.result.error().kind, qv::backends::CaptureStopErrorKind::WorkerEndedBeforeStop);
        for (auto& s : stopped.leftover) scans.push_back(std::move(s));
        for (std::size_t k = 0; k < scans.size(); ++k) ASSERT_EQ(scans[k].scan_index, k) << "no scan read was lost";
        link->close();
        EXPECT_TRUE(qv::test::openocd_children().empty());
    }
}
