// The FTDI scan worker end to end over the simulated libftd2xx.so: the set-up comes from the
// project's Cyclone V description, the simulator drives pins from its generators, and its event
// log shows what reached the chain.
#include <gtest/gtest.h>

#include "support/wait_until.h"
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/scenario.h"
#include "backends/ftdi_mpsse/ftdi_driver.h"
#include "backends/ftdi_mpsse/mpsse_link.h"
#include "formats/bsdl/bsdl_reader.h"
#include "platform/temp_dir.h"
#include "backends/ftdi_mpsse/backend.h"
#include "backends/scan_session.h"

namespace qv::backends {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

const fs::path kScenarios = QV_SIM_SCENARIOS_DIR;
const fs::path kCycloneBsdl = fs::path(QV_TEST_FIXTURES) / "bsdl" / "5CSEMA5F31C6.bsd";

class SimulatedFtdiCapture : public ::testing::Test {
protected:
    void SetUp() override {
        auto driver = ftdi_mpsse::check_ftdi_driver();
        ASSERT_TRUE(driver.ok()) << "the simulated libftd2xx.so must be on LD_LIBRARY_PATH";
        auto base = platform::private_temp_dir();
        ASSERT_TRUE(base.ok()) << base.error();
        // The simulator opens its log once per process.
        log_path_ = *base / ("sim-log-" + std::to_string(::getpid()) + ".jsonl");
        setenv("QV_SIM_LOG", log_path_.c_str(), 1);
        auto dir = platform::make_private_dir(*base, "ftdi-capture-");
        ASSERT_TRUE(dir.ok()) << dir.error();
        dir_ = *dir;
        std::error_code ec;
        log_start_ = fs::exists(log_path_) ? fs::file_size(log_path_, ec) : 0;
    }
    void TearDown() override {
        unsetenv("QV_SIM_SCENARIO");
        fs::remove_all(dir_);
    }

    // A shipped scenario with its description paths made absolute, optionally changed.
    sim::Scenario use_scenario(const std::string& name, const std::function<void(json&)>& change = {}) {
        json doc = json::parse(std::ifstream(kScenarios / name));
        for (auto& [chain_name, chain] : doc["chains"].items())
            for (auto& device : chain["devices"])
                if (device.contains("bsdl"))
                    device["bsdl"] = fs::weakly_canonical(kScenarios / device["bsdl"].get<std::string>()).string();
        if (change) change(doc);
        const fs::path path = dir_ / name;
        std::ofstream(path) << doc.dump(1);
        setenv("QV_SIM_SCENARIO", path.c_str(), 1);
        auto scenario = sim::load_scenario_file(path);
        EXPECT_TRUE(scenario.ok()) << scenario.error();
        return std::move(scenario).value();
    }

    // Opens the first simulated FTDI device, sets it up for MPSSE as connecting does and reads
    // its chain, as Start Scan does before a capture.
    LinkPtr open_first(std::uint32_t tck_hz) {
        const ftdi_mpsse::D2xxApi& api = ftdi_mpsse::d2xx();
        auto list = ftdi_mpsse::read_d2xx_device_list(api);
        EXPECT_TRUE(list.ok() && !list->empty());
        ftdi_mpsse::FtHandle handle = nullptr;
        EXPECT_EQ(api.open(0, &handle), ftdi_mpsse::kFtOk);
        auto actual = ftdi_mpsse::configure_mpsse_link(api, handle, tck_hz);
        EXPECT_TRUE(actual.ok());
        LinkPtr link = std::make_unique<ftdi_mpsse::FtdiBackend>(
            AdapterDescriptor{"FT2232H", std::nullopt, 0x0403, 0x6010, 0, 0, AdapterKind::FtdiMpsse},
            ftdi_mpsse::FtdiConnection(api, handle, actual.value_or(0)));
        EXPECT_TRUE(link->read_chain(platform::WorkerFlags{}).result.ok());
        return link;
    }

    ScanSetup cyclone_setup(std::uint64_t scans_per_batch) {
        auto device = formats::bsdl::parse_bsdl_file(kCycloneBsdl);
        EXPECT_TRUE(device.ok());
        ScanSetup setup;
        setup.ir_length = device->ir_length;
        const std::uint64_t sample = device->sample_instruction->value;
        for (std::uint32_t i = 0; i < (setup.ir_length + 7) / 8; ++i)
            setup.ir_bytes.push_back(i < 8 ? static_cast<std::uint8_t>(sample >> (8 * i)) : 0);
        setup.dr_length = *device->bsr_length;
        setup.dr_fill.assign((setup.dr_length + 7) / 8, 0);
        setup.scans_per_batch = scans_per_batch;
        setup.raw_buffer = 32768;
        setup.chain_ir_lengths = {setup.ir_length};
        return setup;
    }

    std::vector<json> log_events() const {
        std::ifstream in(log_path_);
        in.seekg(static_cast<std::streamoff>(log_start_));
        std::vector<json> out;
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) out.push_back(json::parse(line));
        return out;
    }

    static std::vector<ScanRecord> collect(ScanSession& session, std::size_t at_least) {
        std::vector<ScanRecord> out;
        (void)qv::test::wait_until([&] {
            for (auto got = session.batches.try_recv(); got.has_value(); got = session.batches.try_recv())
                for (auto& s : got->scans) out.push_back(std::move(s));
            return out.size() >= at_least || !session.worker_running();
        });
        for (auto got = session.batches.try_recv(); got.has_value(); got = session.batches.try_recv())
            for (auto& s : got->scans) out.push_back(std::move(s));
        return out;
    }

    fs::path dir_;
    fs::path log_path_;
    std::uintmax_t log_start_ = 0;
};

int bit(const ScanRecord& scan, int cell) { return (scan.dr_bytes[cell / 8] >> (cell % 8)) & 1; }

TEST_F(SimulatedFtdiCapture, LevelsFollowTheGeneratorsAndOnlySampleIsLoaded) {
    const sim::Scenario scenario = use_scenario("ft2232h_single_tap.json");
    const ScanSetup setup = cyclone_setup(16);
    auto session = start_capture(open_first(6'000'000), setup, nullptr);
    ASSERT_TRUE(session.ok()) << session.error().message();

    std::vector<ScanRecord> scans = collect(*session, 100);
    ScanSessionStop stopped = session->stop();
    ASSERT_TRUE(stopped.result.ok()) << stopped.result.error().message();
    for (auto& s : stopped.leftover) scans.push_back(std::move(s));
    ASSERT_GE(scans.size(), 100u);
    EXPECT_TRUE(session->final_error.try_recv().disconnected());

    const sim::TapSpec& tap = scenario.chains.at("board").taps.at(0);
    ASSERT_FALSE(tap.drives.empty());
    int compared = 0;
    for (std::size_t k = 0; k < scans.size(); ++k) {
        ASSERT_EQ(scans[k].scan_index, k);
        ASSERT_EQ(scans[k].dr_bytes.size(), setup.dr_fill.size());
        for (const sim::CellDrive& drive : tap.drives) {
            if (drive.generator.time_base != sim::TimeBase::Capture) continue;
            ASSERT_EQ(bit(scans[k], drive.cell), drive.generator.level_at(k, 0)) << "scan " << k << " cell " << drive.cell;
            ++compared;
        }
    }
    EXPECT_GT(compared, 1000);

    // The chain saw the IR length check leave BYPASS, then SAMPLE, and only zeros went into the
    // boundary register.
    std::vector<std::string> loads;
    std::uint64_t boundary_shifts = 0;
    for (const json& event : log_events()) {
        if (event.value("event", "") == "ir_update") {
            loads.push_back(event.value("instruction", ""));
        } else if (event.value("event", "") == "dr_shift" && event.value("register", "") == "BOUNDARY") {
            EXPECT_TRUE(event.value("all_zero", false));
            ++boundary_shifts;
        }
    }
    EXPECT_EQ(loads, (std::vector<std::string>{"BYPASS", "SAMPLE"}));
    EXPECT_EQ(boundary_shifts, scans.size());

    // The same handle, still usable: a second session starts with a fresh reset and load.
    ASSERT_TRUE(stopped.link);
    auto second = start_capture(std::move(stopped.link), setup, nullptr);
    ASSERT_TRUE(second.ok());
    EXPECT_GE(collect(*second, 16).size(), 16u);
    ASSERT_TRUE(second->stop().result.ok());
    int all_loads = 0;
    for (const json& event : log_events()) all_loads += event.value("event", "") == "ir_update";
    EXPECT_EQ(all_loads, 4);
}

TEST_F(SimulatedFtdiCapture, UnpluggedCableEndsTheSessionWithTheWriteFault) {
    use_scenario("ft2232h_single_tap.json",
                 [](json& doc) { doc["ftdi"][0]["faults"]["unplug_after_reads"] = 12; });
    auto session = start_capture(open_first(6'000'000), cyclone_setup(8), nullptr);
    ASSERT_TRUE(session.ok());
    auto text = session->final_error.recv_timeout(30s);
    ASSERT_TRUE(text.has_value());
    // The transfer that meets the pulled cable fails, whichever of the two it is.
    EXPECT_TRUE(text->starts_with("MPSSE batch write failed: ") || text->starts_with("MPSSE batch read failed: "))
        << *text;
    // The worker queues its report first and clears the flag right after.
    (void)qv::test::wait_until([&] { return !session->worker_running(); });
    EXPECT_FALSE(session->worker_running());
    ScanSessionStop stopped = session->stop();
    ASSERT_TRUE(stopped.result.ok());
    EXPECT_TRUE(stopped.link) << "the handle comes back after the fault";
    // What was captured before the cable went stays valid and in order.
    for (std::size_t k = 0; k < stopped.leftover.size(); ++k) EXPECT_EQ(stopped.leftover[k].scan_index, k);
}

// Bytes the scans did not ask for would shift every later scan: the batch that finds them is not
// delivered, the session ends saying so, and the scans before stay as they were.
TEST_F(SimulatedFtdiCapture, StrayBytesInTheReceiveQueueEndTheSessionBeforeAnyScanIsMisread) {
    const sim::Scenario scenario = use_scenario("ft2232h_single_tap.json", [](json& doc) {
        doc["ftdi"][0]["faults"]["stray_after_writes"] = 8;
        doc["ftdi"][0]["faults"]["stray_bytes"] = {250, 0};
    });
    auto session = start_capture(open_first(6'000'000), cyclone_setup(8), nullptr);
    ASSERT_TRUE(session.ok());
    auto text = session->final_error.recv_timeout(30s);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "MPSSE batch read left 2 unexpected byte(s) in the receive queue");
    (void)qv::test::wait_until([&] { return !session->worker_running(); });
    std::vector<ScanRecord> scans = collect(*session, 0);
    ScanSessionStop stopped = session->stop();
    for (auto& s : stopped.leftover) scans.push_back(std::move(s));
    ASSERT_FALSE(scans.empty());
    const sim::TapSpec& tap = scenario.chains.at("board").taps.at(0);
    for (std::size_t k = 0; k < scans.size(); ++k) {
        ASSERT_EQ(scans[k].scan_index, k);
        for (const sim::CellDrive& drive : tap.drives)
            if (drive.generator.time_base == sim::TimeBase::Capture)
                ASSERT_EQ(bit(scans[k], drive.cell), drive.generator.level_at(k, 0)) << "scan " << k << " cell " << drive.cell;
    }
}

}  // namespace
}  // namespace qv::backends