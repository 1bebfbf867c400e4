// Start Scan through OpenOCD on the real openocd over remote_bitbang, as the window and the agent
// drive it: every TAP's IR length comes from the same sources as the FTDI cable's (the Settings
// BSDL folder, the Device page's IR column), is declared to openocd before SAMPLE is loaded, and
// lengths that are unknown or that the cable denies refuse Start Scan with the same refusals.
#include "app/main_app.h"
#include "app/workspace/workspace_controller.h"
#include "app/capture/scan_start_end.h"
#include "backends/adapter_kinds.h"
#include "backends/openocd_jtag/backend.h"
#include "platform/process.h"
#include "platform/temp_dir.h"
#include "support/controller_state.h"
#include "support/sim_capture_support.h"
#include "support/simulated_probe.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>
#include <variant>

using namespace qv;
using namespace qv::app;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const fs::path kCortexBsdl = fs::path(QV_TEST_FIXTURES) / "bsdl" / "CortexMx.bsd";

// The instructions the simulator saw loaded, per TAP.
std::map<std::string, std::set<std::string>> ir_loads(const fs::path& log) {
    std::map<std::string, std::set<std::string>> loads;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        const auto event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_object() && event.value("event", "") == "ir_update")
            loads[event.value("tap_name", "")].insert(event.value("instruction", ""));
    }
    return loads;
}

}  // namespace

class OpenOcdStartScan : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::find_program("openocd")) GTEST_SKIP() << "openocd is not installed (scripts/install-deps.sh)";
        auto base = platform::private_temp_dir();
        ASSERT_TRUE(base.ok());
        auto dir = platform::make_private_dir(*base, "openocd-start-");
        ASSERT_TRUE(dir.ok());
        dir_ = *dir;
        // The DE1-SoC with a debug port of no kind this program knows (1BA0047F): only a BSDL in
        // the folder (the Cortex TAP's, its IDCODE's designer changed to match) or the user
        // gives its length.
        auto doc = nlohmann::json::parse(std::ifstream(sim::built_sim_paths().scenarios_dir / "de1_soc_remote_bitbang.json"));
        auto& devices = doc["chains"]["de1"]["devices"];
        devices[0]["idcode"] = "0x1BA0047F";
        devices[1]["bsdl"] = sim_capture::cyclone_bsdl().string();
        scenario_ = dir_ / "de1.json";
        std::ofstream(scenario_) << doc.dump();
        std::string bsdl = test::read_file(kCortexBsdl);
        const std::size_t designer = bsdl.find("\"01000111011\"");
        ASSERT_NE(designer, std::string::npos);
        bsdl.replace(designer, 13, "\"01000111111\"");  // IDCODE XBA0047F
        fs::create_directory(dir_ / "bsdl");
        test::write_file(dir_ / "bsdl" / "debug_port.bsd", bsdl);
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Connected through openocd to the probe, with only the FPGA's BSDL loaded.
    static void connect(MainApp& app, const test::SimulatedProbe& probe) {
        auto adapter = backends::openocd_jtag::remote_bitbang_adapter("127.0.0.1:" + probe.port());
        ASSERT_TRUE(adapter);
        auto link = backends::connect_backend(*adapter, 1'000'000);
        ASSERT_TRUE(link) << link.error().message();
        test::adapters_state(app).attach(std::move(link).value());
        ASSERT_NO_FATAL_FAILURE(sim_capture::load_cyclone_model(app));
        app.capture().settings().sample_interval_us = 1;
        app.capture().settings().scan_batch_size = 16;
    }

    // Start Scan as the agent's capture/start asks for it, until it is judged.
    static const std::optional<ScanStartEnd>& start_scan(MainApp& app) {
        EXPECT_TRUE(app.capture().begin_scan_start(app.roads()).ok());
        sim_capture::run_frames(app, [&] { return app.capture().scan_start_end().has_value(); }, 60s);
        return app.capture().scan_start_end();
    }

    fs::path dir_;
    fs::path scenario_;
};

TEST_F(OpenOcdStartScan, LengthsFromTheBsdlFolderOrTheDevicePageAreDeclaredAndCaptured) {
    struct Case {
        const char* what;
        bool folder;
        std::vector<std::optional<std::uint32_t>> given;
    };
    const Case cases[] = {
        {"the Settings BSDL folder", true, {}},
        {"typed in the Device page's IR column", false, {4, std::nullopt}},
        {"typed over a folder that would say the same", true, {4, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path log = dir_ / (std::to_string(&c - cases) + ".jsonl");
        test::SimulatedProbe probe(scenario_, log);
        ASSERT_TRUE(probe.ready());
        MainApp app = MainApp::create(StartupInputs{});
        ASSERT_NO_FATAL_FAILURE(connect(app, probe));
        app.capture().settings().bsdl_folder = c.folder ? (dir_ / "bsdl").string() : std::string();
        app.capture().settings().given_ir_lengths = c.given;

        const auto& end = start_scan(app);
        ASSERT_TRUE(end) << app.services().status_text();
        ASSERT_FALSE(end->refusal) << refusal_message(*end->refusal);
        sim_capture::run_until_samples(app, 32);
        EXPECT_GE(app.capture().waveform().history().samples_appended(), 32u) << app.services().status_text();
        const auto& listed = test::adapters_state(app).chain_report->devices;
        ASSERT_EQ(listed.size(), 2u);
        EXPECT_EQ(listed[0].idcode, "1BA0047F");
        app.capture().start_scan(app.roads());  // Stop
        sim_capture::run_frames(app, [&] { return sim_capture::capture_ended(app); }, 30s);
        EXPECT_TRUE(test::adapters_state(app).link) << "the link came back";

        const auto loads = ir_loads(log);
        ASSERT_TRUE(loads.contains("SOCVHPS") && loads.contains("5CSEMA5"));
        EXPECT_EQ(loads.at("SOCVHPS"), (std::set<std::string>{"BYPASS"}));
        EXPECT_TRUE(loads.at("5CSEMA5").contains("SAMPLE"));
        EXPECT_FALSE(loads.at("5CSEMA5").contains("EXTEST"));
    }
}

// Refused before SAMPLE is loaded anywhere, with the refusal's sentence on the status line and
// the link kept for another try.
TEST_F(OpenOcdStartScan, UnknownOrDeniedLengthsRefuseStartScanBeforeSample) {
    using Kind = backends::CaptureStartErrorKind;
    struct Case {
        const char* what;
        std::vector<std::optional<std::uint32_t>> given;
        Kind refusal;
        const char* detail;  // nullptr: openocd's own words
    };
    const Case cases[] = {
        {"nothing names the HPS port's length", {}, Kind::IrLengthsUnknown,
         "No instruction-register length is known for TAP 1 (IDCODE 1BA0047F)."},
        {"the HPS port typed one bit short", {3, std::nullopt}, Kind::IrLengthsMismatch, nullptr},
        {"the FPGA typed other than its BSDL", {4, 11}, Kind::IrLengthsMismatch,
         "TAP 2 is given an IR of 11 bits where its BSDL has 10."},
        {"lengths for another chain", {4}, Kind::IrLengthsMismatch,
         "1 instruction-register lengths were given for a chain of 2 TAPs."},
        // Refused by the link itself: said on the status line as the chain's refusals are.
        {"an IR of one bit, which no TAP has", {1, std::nullopt}, Kind::StartFailed, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path log = dir_ / (std::to_string(&c - cases) + ".jsonl");
        test::SimulatedProbe probe(scenario_, log);
        ASSERT_TRUE(probe.ready());
        MainApp app = MainApp::create(StartupInputs{});
        ASSERT_NO_FATAL_FAILURE(connect(app, probe));
        app.capture().settings().given_ir_lengths = c.given;

        const auto& end = start_scan(app);
        ASSERT_TRUE(end && end->refusal) << app.services().status_text();
        const auto* refused = std::get_if<backends::CaptureStartError>(&*end->refusal);
        ASSERT_TRUE(refused) << refusal_message(*end->refusal);
        EXPECT_EQ(refused->kind, c.refusal) << refused->detail;
        if (c.detail) {
            EXPECT_EQ(refused->detail, c.detail);
        }
        EXPECT_FALSE(refused->detail.empty());
        EXPECT_EQ(app.services().status_text(), refused->message());
        EXPECT_EQ(test::adapters_state(app).chain_result, refused->detail) << "the JTAG details say why";
        EXPECT_FALSE(test::capture_state(app).scan_session);
        EXPECT_TRUE(test::adapters_state(app).link) << "the link came back";
        for (const auto& [tap, loaded] : ir_loads(log)) {
            EXPECT_FALSE(loaded.contains("SAMPLE")) << tap;
            EXPECT_FALSE(loaded.contains("EXTEST")) << tap;
        }
    }
}

// Three FPGAs on one cable, the middle one watched: its 409-bit register, which openocd prints
// as whole bytes (104 hex digits where the bits alone take 103), comes back pin for pin while
// the TAPs on either side stay in BYPASS.
TEST_F(OpenOcdStartScan, TheMiddleOfThreeDevicesIsCapturedPinForPin) {
    const fs::path bsdl = fs::path(QV_TEST_FIXTURES) / "bsdl";
    const nlohmann::json scenario = {
        {"name", "three-fpgas"},
        {"chains",
         {{"three",
           {{"devices",
             {{{"name", "10CL025"}, {"bsdl", (bsdl / "10CL025U256.bsd").string()}},
              {{"name", "LFE5U"},
               {"bsdl", (bsdl / "LFE5U_25F_CABGA381.bsm").string()},
               {"generators",
                {{{"port", "PL11A"}, {"kind", "clock"}, {"period", 4}},
                 {{"port", "PT4A"}, {"kind", "constant"}, {"level", 1}}}}},
              {{"name", "5CSEMA5"}, {"bsdl", sim_capture::cyclone_bsdl().string()}}}}}}}},
        {"debug_probes",
         {{{"serial", "THREE"}, {"vid", "0x0403"}, {"pid", "0x6010"}, {"product", "Dual RS232-HS"}, {"chain", "three"}}}}};
    const fs::path scenario_file = dir_ / "three.json";
    std::ofstream(scenario_file) << scenario.dump();
    const fs::path log = dir_ / "three.jsonl";
    test::SimulatedProbe probe(scenario_file, log);
    ASSERT_TRUE(probe.ready());

    MainApp app = MainApp::create(StartupInputs{});
    auto adapter = backends::openocd_jtag::remote_bitbang_adapter("127.0.0.1:" + probe.port());
    ASSERT_TRUE(adapter);
    auto link = backends::connect_backend(*adapter, 1'000'000);
    ASSERT_TRUE(link) << link.error().message();
    test::adapters_state(app).attach(std::move(link).value());
    auto ecp5 = formats::bsdl::parse_bsdl_file(bsdl / "LFE5U_25F_CABGA381.bsm");
    ASSERT_TRUE(ecp5.ok());
    ASSERT_EQ(ecp5->bsr_length, 409u);
    app.model().devices() = {std::move(ecp5.value())};
    app.capture().settings().sample_interval_us = 1;
    app.capture().settings().scan_batch_size = 16;
    app.capture().settings().given_ir_lengths = {10, std::nullopt, 10};

    const auto& end = start_scan(app);
    ASSERT_TRUE(end) << app.services().status_text();
    ASSERT_FALSE(end->refusal) << refusal_message(*end->refusal);
    sim_capture::run_until_samples(app, 32);
    app.capture().start_scan(app.roads());  // Stop
    sim_capture::run_frames(app, [&] { return sim_capture::capture_ended(app); }, 30s);
    ASSERT_GE(app.capture().waveform().history().samples_appended(), 32u) << app.services().status_text();
    EXPECT_EQ(test::adapters_state(app).chain_report->capture_target, 1u);
    bool target_logged = false;
    for (const auto& entry : app.services().activity().activity_log.entries)
        if (entry.message.starts_with("JTAG chain: 3 device(s), capture target "))
            target_logged = entry.message.ends_with("(41111043)");
    EXPECT_TRUE(target_logged) << "the chain's log line names the TAP that is captured";

    const auto& pins = app.model().selected_device().pins;
    const auto pin_of = [&](std::string_view port) {
        for (std::size_t i = 0; i < pins.size(); ++i)
            if (pins[i].port == port) return i;
        ADD_FAILURE() << port << " is not a pin of the model";
        return std::size_t{0};
    };
    const std::size_t clock = pin_of("PL11A"), high = pin_of("PT4A");
    std::set<std::uint8_t> clock_levels, high_levels;
    for (const auto& sample : app.capture().waveform().history().memory_samples()) {
        ASSERT_GT(sample.levels.size(), std::max(clock, high));
        clock_levels.insert(sample.levels[clock]);
        high_levels.insert(sample.levels[high]);
    }
    EXPECT_EQ(clock_levels, (std::set<std::uint8_t>{model::kLevelLow, model::kLevelHigh}));
    EXPECT_EQ(high_levels, (std::set<std::uint8_t>{model::kLevelHigh}));

    const auto loads = ir_loads(log);
    ASSERT_TRUE(loads.contains("10CL025") && loads.contains("LFE5U") && loads.contains("5CSEMA5"));
    EXPECT_EQ(loads.at("10CL025"), (std::set<std::string>{"BYPASS"}));
    EXPECT_EQ(loads.at("5CSEMA5"), (std::set<std::string>{"BYPASS"}));
    EXPECT_TRUE(loads.at("LFE5U").contains("SAMPLE"));
    EXPECT_FALSE(loads.at("LFE5U").contains("EXTEST"));

    // Importing the last TAP's BSDL aims the chain at that TAP, as the next Start Scan will:
    // the check after the import compares it with its own TAP, not with the ECP5.
    const std::size_t before = app.services().activity().activity_log.entries.size();
    app.workspace().import_bsdl_from(sim_capture::cyclone_bsdl());
    EXPECT_EQ(test::adapters_state(app).chain_report->capture_target, 2u);
    const auto& entries = app.services().activity().activity_log.entries;
    for (std::size_t i = before; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].message.find("mismatch"), std::string::npos) << entries[i].message;
}
