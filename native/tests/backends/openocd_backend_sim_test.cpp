// The OpenOCD backend as the window drives it, on the real openocd over `remote_bitbang` against
// the simulated chains: connected from the remote_bitbang adapter through the kinds' table, its
// chain read names the devices and declares them with the loaded BSDLs' IR lengths (the HPS
// debug port by its kind), Start Scan declares the lengths it is handed and refuses those the
// cable denies before SAMPLE is ever loaded, and the capture comes back through the same session
// road as every backend's.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "backends/openocd_jtag/backend.h"
#include "backends/scan_session.h"
#include "capture/scan_start_rules.h"
#include "formats/bsdl/bsdl_reader.h"
#include "platform/process.h"
#include "support/simulated_probe.h"
#include "support/test_files.h"
#include "support/wait_until.h"

namespace openocd_backend_test {

namespace fs = std::filesystem;
namespace bk = qv::backends;
using qv::test::SimulatedProbe;

const fs::path kScenarios = QV_SIM_SCENARIOS_DIR;
const fs::path kCycloneBsdl = fs::path(QV_TEST_FIXTURES) / "bsdl" / "5CSEMA5F31C6.bsd";

qv::model::JtagDevice cyclone() {
    auto device = qv::formats::bsdl::parse_bsdl_file(kCycloneBsdl);
    EXPECT_TRUE(device.ok());
    return *device;
}

bk::LinkPtr connect(const SimulatedProbe& probe) {
    auto adapter = bk::openocd_jtag::remote_bitbang_adapter("127.0.0.1:" + probe.port());
    EXPECT_TRUE(adapter);
    if (!adapter) return nullptr;
    auto link = bk::connect_backend(*adapter, 1'000'000);
    EXPECT_TRUE(link) << link.error().message();
    return link ? std::move(link).value() : nullptr;
}

// The instructions the simulator saw loaded, per TAP.
std::map<std::string, std::set<std::string>> ir_loads(const fs::path& log) {
    std::map<std::string, std::set<std::string>> loads;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        const auto event = nlohmann::json::parse(line);
        if (event.value("event", "") == "ir_update")
            loads[event.value("tap_name", "")].insert(event.value("instruction", ""));
    }
    return loads;
}

class OpenOcdBackend : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qv::platform::find_program("openocd")) GTEST_SKIP() << "openocd is not installed (scripts/install-deps.sh)";
    }
    qv::test::TempFolder dir_;
};

TEST_F(OpenOcdBackend, ReadsAndNamesTheChainAndDeclaresItFromTheLoadedModels) {
    const std::vector<qv::model::JtagDevice> models = {cyclone()};
    struct Case {
        const char* scenario;
        std::vector<std::pair<std::string, bool>> devices;  // name, debug port
        std::size_t target;
    };
    const Case cases[] = {
        {"single_tap_remote_bitbang.json", {{models[0].name, false}}, 0},
        {"de1_soc_remote_bitbang.json", {{"SOCVHPS", true}, {models[0].name, false}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        SimulatedProbe probe(kScenarios / c.scenario);
        ASSERT_TRUE(probe.ready());
        bk::LinkPtr link = connect(probe);
        ASSERT_TRUE(link);
        EXPECT_EQ(link->family(), bk::BackendFamily::OpenOcd);
        link->know_taps(bk::known_taps(models));
        qv::platform::WorkerFlags flags;
        const bk::ChainReadResult read = link->read_chain(flags);
        ASSERT_TRUE(read.result) << read.result.error().message();
        const bk::ChainScanReport& report = *read.result;
        ASSERT_EQ(report.devices.size(), c.devices.size());
        for (std::size_t i = 0; i < c.devices.size(); ++i) {
            EXPECT_EQ(report.devices[i].position, i + 1);
            EXPECT_EQ(report.devices[i].name, c.devices[i].first);
            EXPECT_EQ(report.devices[i].is_hps, c.devices[i].second);
        }
        EXPECT_EQ(report.capture_target, c.target);
        EXPECT_EQ(report.devices[c.target].idcode, "02D120DD");
        const auto refused = link->capture_refusal(&report);
        EXPECT_FALSE(refused) << refused->message();
    }
}

// The lengths come with Start Scan (ScanSetup::chain_ir_lengths): a chain no loaded model knows is
// declared with them and captured; lengths the cable does not bear out are refused before SAMPLE
// is loaded anywhere, with the link handed back for another try.
TEST_F(OpenOcdBackend, DeclaresTheLengthsStartScanHandsOverAndRefusesWhatTheCableDenies) {
    using Kind = bk::CaptureStartErrorKind;
    const qv::model::JtagDevice fpga = cyclone();
    struct Case {
        const char* what;
        std::vector<std::uint32_t> lengths;
        std::optional<Kind> refusal;
    };
    const Case cases[] = {
        {"both lengths handed over, no model loaded", {4, 10}, std::nullopt},
        {"the HPS port one bit short", {3, 10}, Kind::IrLengthsMismatch},
        {"the HPS port one bit long", {5, 10}, Kind::IrLengthsMismatch},
        {"the FPGA other than its BSDL", {4, 11}, Kind::IrLengthsMismatch},
        {"one length for two TAPs", {10}, Kind::IrLengthsUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path log = dir_.path() / (std::to_string(&c - cases) + ".jsonl");
        SimulatedProbe probe(kScenarios / "de1_soc_remote_bitbang.json", log);
        ASSERT_TRUE(probe.ready());
        bk::LinkPtr link = connect(probe);
        ASSERT_TRUE(link);
        EXPECT_TRUE(link->needs_chain_ir_lengths());
        link->know_taps({});
        qv::platform::WorkerFlags flags;
        const bk::ChainReadResult read = link->read_chain(flags);
        ASSERT_TRUE(read.result) << "the listing stands: " << read.result.error().message();
        EXPECT_EQ(read.result->devices[1].name, "Unknown JTAG device");
        ASSERT_FALSE(link->capture_refusal(&*read.result)) << "the lengths are judged at the start";

        bk::ScanSetup setup = qv::capture::build_scan_setup(fpga, 16, 4096);
        setup.chain_ir_lengths = c.lengths;
        setup.chain_target = 1;
        auto started = bk::start_capture(std::move(link), setup, &*read.result);
        if (c.refusal) {
            ASSERT_FALSE(started) << "captured with wrong lengths";
            EXPECT_EQ(started.error().error.kind, *c.refusal) << started.error().error.detail;
            EXPECT_FALSE(started.error().error.detail.empty());
            EXPECT_TRUE(started.error().link) << "the link comes back";
        } else {
            ASSERT_TRUE(started) << started.error().message();
            std::size_t scans = 0;
            (void)qv::test::wait_until([&] {
                for (auto got = started->batches.try_recv(); got.has_value(); got = started->batches.try_recv())
                    scans += got->scans.size();
                return scans >= 16 || !started->worker_running();
            });
            auto stopped = started->stop();
            ASSERT_TRUE(stopped.result.ok()) << stopped.result.error().message();
            EXPECT_GE(scans + stopped.leftover.size(), 16u);
        }
        const auto loads = ir_loads(log);
        for (const auto& [tap, loaded] : loads) {
            EXPECT_FALSE(loaded.contains("EXTEST")) << tap;
            if (c.refusal) {
                EXPECT_FALSE(loaded.contains("SAMPLE")) << tap;
            }
        }
        if (!c.refusal) {
            EXPECT_EQ(loads.at("SOCVHPS"), (std::set<std::string>{"BYPASS"}));
            EXPECT_TRUE(loads.at("5CSEMA5").contains("SAMPLE"));
        }
    }
}

TEST_F(OpenOcdBackend, CapturesTheFpgaAndHandsTheLinkBackWithItsClock) {
    const fs::path log = dir_.path() / "capture.jsonl";
    SimulatedProbe probe(kScenarios / "de1_soc_remote_bitbang.json", log);
    ASSERT_TRUE(probe.ready());
    bk::LinkPtr link = connect(probe);
    ASSERT_TRUE(link);
    const qv::model::JtagDevice fpga = cyclone();
    link->know_taps(bk::known_taps(std::vector<qv::model::JtagDevice>{fpga}));
    qv::platform::WorkerFlags flags;
    const bk::ChainReadResult read = link->read_chain(flags);
    ASSERT_TRUE(read.result) << read.result.error().message();
    ASSERT_FALSE(link->capture_refusal(&*read.result));

    bk::ScanSetup setup = qv::capture::build_scan_setup(fpga, 16, 4096);
    setup.chain_ir_lengths = {4, 10};
    setup.chain_target = 1;
    auto session = bk::start_capture(std::move(link), setup, &*read.result);
    ASSERT_TRUE(session) << session.error().message();
    std::size_t scans = 0;
    (void)qv::test::wait_until([&] {
        for (auto got = session->batches.try_recv(); got.has_value(); got = session->batches.try_recv()) scans += got->scans.size();
        return scans >= 64 || !session->worker_running();
    });
    auto stopped = session->stop();
    ASSERT_TRUE(stopped.result.ok()) << stopped.result.error().message();
    EXPECT_GE(scans + stopped.leftover.size(), 64u);
    ASSERT_TRUE(stopped.link) << "the link comes back for the next scan";
    const auto loads = ir_loads(log);
    EXPECT_EQ(loads.at("SOCVHPS"), (std::set<std::string>{"BYPASS"}));
    EXPECT_TRUE(loads.at("5CSEMA5").contains("SAMPLE"));
    EXPECT_FALSE(loads.at("5CSEMA5").contains("EXTEST"));

    // remote_bitbang has no clock OpenOCD can set: the link names none rather than the one asked for.
    EXPECT_EQ(stopped.link->tck_hz(), std::nullopt);
    EXPECT_EQ(stopped.link->connected_message(),
              "Connected to " + stopped.link->adapter().name + " through OpenOCD; the adapter sets its own TCK");
    // Read again after the capture: the same chain, declared again.
    const bk::ChainReadResult again = stopped.link->read_chain(flags);
    ASSERT_TRUE(again.result) << again.result.error().message();
    EXPECT_FALSE(stopped.link->capture_refusal(&*again.result));
}

}  // namespace openocd_backend_test
