// The capture road of the main window through the vendor tools, against the fake jtagconfig,
// quartus_stp and vivado over the simulated DE1-SoC scenario: Start Scan reads the chain through
// the tool, the chain result starts the streaming session, frames take the scans in, Stop (or a
// failure of the tool) ends it. The tools run as child processes, so the tests also look at what
// is left of them afterwards: processes and generated scripts.
#include "app/main_app.h"
#include "support/controller_state.h"

#include "formats/bsdl/bsdl_reader.h"
#include "platform/temp_dir.h"
#include "support/sim_capture_support.h"
#include "testing/sim_environment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

using namespace qv;
using namespace qv::app;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const fs::path kToolSimCycloneBsdl = fs::path(QV_TEST_FIXTURES) / "bsdl" / "5CSEMA5F31C6.bsd";

// The Artix-7 behind the scenario's Digilent cable has no BSDL in the fixtures; this model carries
// what the scenario gives it (IR 6, SAMPLE 000001, 16 boundary cells, IDCODE 0x0362D093), one input
// pin per cell.
model::JtagDevice arty_device() {
    model::JtagDevice device;
    device.id = "xc7a35t";
    device.name = "xc7a35t";
    device.manufacturer = "AMD";
    device.part_number = "xc7a35t";
    device.ir_length = 6;
    device.bsr_length = 16;
    device.idcode = "0x0362D093";
    device.sample_instruction = model::JtagInstruction{"SAMPLE", "000001", 1};
    device.idcode_instruction = model::JtagInstruction{"IDCODE", "001001", 9};
    for (std::uint32_t cell = 0; cell < 16; ++cell) {
        model::Pin pin;
        pin.id = pin.name = pin.port = "IO_" + std::to_string(cell);
        pin.number = "P" + std::to_string(cell);
        pin.direction = model::PinDirection::Input;
        pin.bsr_cell = cell;
        pin.bsr_function = "input";
        pin.display_order = cell;
        device.pins.push_back(std::move(pin));
    }
    return device;
}

model::JtagDevice cyclone_device() {
    auto device = formats::bsdl::parse_bsdl_file(kToolSimCycloneBsdl);
    EXPECT_TRUE(device.ok());
    return device.ok() ? std::move(device.value()) : model::JtagDevice{};
}

// One vendor-tool road: the adapter as discovery reports it, the capture target and where the
// scenario simulates it.
struct ToolRoad {
    const char* name;
    backends::AdapterDescriptor adapter;
    model::JtagDevice (*device)();
    const char* chain;
    std::size_t tap;                        // the capture target in the scenario chain
    std::vector<std::string> chain_idcodes;  // what the IDCODE check reads, TDI to TDO
    const char* source;
    const char* tool_program;  // the streaming tool's file name
};

const ToolRoad kQuartus{"Quartus",
                        {"DE-SoC", "DE1SOC-7716", 0x09FB, 0x6010, 1, 6, backends::AdapterKind::UsbBlaster},
                        cyclone_device,
                        "de1",
                        1,
                        {"4BA00477", "02D120DD"},
                        "usb-blaster-quartus-microseconds",
                        "quartus_stp"};
const ToolRoad kVivado{"Vivado",
                       {"Digilent USB Device", "210249A2F3C1", 0x1443, 0x0001, 1, 7,
                        backends::AdapterKind::XilinxVivado},
                       arty_device,
                       "arty",
                       0,
                       {"0362D093"},
                       "amd-xilinx-vivado-microseconds",
                       "vivado"};

// Test names and failure messages show the road's name.
void PrintTo(const ToolRoad& road, std::ostream* os) { *os << road.name; }

struct ToolProcess {
    pid_t pid = 0;
    std::vector<std::string> argv;
};

class ToolCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto base = platform::private_temp_dir();
        ASSERT_TRUE(base.ok()) << base.error();
        auto dir = platform::make_private_dir(*base, "capture-tool-");
        ASSERT_TRUE(dir.ok()) << dir.error();
        dir_ = *dir;
    }
    void TearDown() override {
        // A failed test must not leave its tool behind for the next one.
        for (const ToolProcess& tool : tool_processes()) ::kill(tool.pid, SIGKILL);
        fs::remove_all(dir_);
    }

    // The shipped DE1-SoC scenario, with its environment applied here so the tool search and the
    // started tools see the fakes.
    //
    // The tools stamp each scan with `clock microseconds`, and the window keeps one scan per
    // `sample_interval_us`; several fast scans in one microsecond would be thinned out and the
    // retained samples could no longer be matched to capture indices. Each DR shift is therefore
    // delayed by 200 us, so every scan has its own timestamp and, with an interval of 1 us,
    // retained sample k is capture k. The tests check that this held (nothing thinned out or
    // dropped) before comparing levels.
    void use_de1(const std::function<void(nlohmann::json&)>& change = {}) {
        const fs::path scenarios = sim::built_sim_paths().scenarios_dir;
        auto doc = nlohmann::json::parse(std::ifstream(scenarios / "de1_soc.json"));
        for (auto& [name, chain] : doc["chains"].items())
            for (auto& device : chain["devices"])
                if (device.contains("bsdl"))
                    device["bsdl"] = fs::weakly_canonical(scenarios / device["bsdl"].get<std::string>()).string();
        doc["quartus"]["shift_delay_us"] = 200;
        doc["vivado"]["shift_delay_us"] = 200;
        if (change) change(doc);
        auto env = sim::SimEnvironment::from_json(doc.dump(), dir_);
        ASSERT_TRUE(env.ok()) << env.error();
        env_.emplace(std::move(env.value()));
        env_->apply_to_this_process();
    }

    // The window with the road's cable connected and its capture target loaded.
    static MainApp window_for(const ToolRoad& road) {
        MainApp app = MainApp::create(StartupInputs{});
        auto link = backends::connect_backend(road.adapter, app.capture().settings().tck_hz);
        EXPECT_TRUE(link.ok()) << "a tool-managed cable is only recorded";
        if (link.ok()) qv::test::adapters_state(app).attach(std::move(link).value());
        app.model().devices() = {road.device()};
        app.capture().settings().sample_interval_us = 1;
        app.capture().settings().scan_batch_size = 16;
        return app;
    }

    // Live (not zombie) processes started under this test's scenario: the fake tools and anything
    // they forked. Found by the scenario path in their environment, which no other test shares.
    std::vector<ToolProcess> tool_processes() const {
        std::vector<ToolProcess> out;
        if (!env_) return out;
        const std::string marker = "QV_SIM_SCENARIO=" + env_->scenario_path().string() + '\0';
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator("/proc", ec)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            const pid_t pid = static_cast<pid_t>(std::stol(name));
            if (pid == ::getpid()) continue;
            std::ifstream environ_file(entry.path() / "environ", std::ios::binary);
            const std::string environ_text((std::istreambuf_iterator<char>(environ_file)), {});
            if (environ_text.find(marker) == std::string::npos) continue;
            std::ifstream stat(entry.path() / "stat");
            std::string stat_text;
            std::getline(stat, stat_text);
            const auto paren = stat_text.rfind(')');
            if (paren == std::string::npos || paren + 2 >= stat_text.size() || stat_text[paren + 2] == 'Z') continue;
            std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
            ToolProcess tool{pid, {}};
            for (std::string arg; std::getline(cmdline, arg, '\0');) tool.argv.push_back(arg);
            out.push_back(std::move(tool));
        }
        return out;
    }

    // The running streaming tool of `road`, if there is exactly one.
    std::optional<ToolProcess> streaming_tool(const ToolRoad& road) const {
        std::optional<ToolProcess> found;
        for (ToolProcess& tool : tool_processes()) {
            if (tool.argv.empty() || fs::path(tool.argv.front()).filename() != road.tool_program) continue;
            if (found) return std::nullopt;
            found = std::move(tool);
        }
        return found;
    }

    // Generated scripts still in this process's private temporary folder.
    static std::vector<fs::path> scripts_left() {
        std::vector<fs::path> out;
        auto dir = platform::private_temp_dir();
        if (!dir.ok()) return out;
        for (const auto& entry : fs::directory_iterator(*dir))
            if (entry.path().extension() == ".tcl") out.push_back(entry.path());
        return out;
    }

    static bool logged(const MainApp& app, qv::activity::LogLevel level, const std::string& message) {
        for (const auto& e : app.services().activity().activity_log.entries)
            if (e.level == level && e.message == message) return true;
        return false;
    }

    fs::path dir_;
    std::optional<sim::SimEnvironment> env_;
};

class ToolCapture : public ToolCaptureTest, public ::testing::WithParamInterface<ToolRoad> {};

TEST_P(ToolCapture, RetainedLevelsFollowTheGeneratorsAndStopLeavesNothingBehind) {
    const ToolRoad& road = GetParam();
    use_de1();
    MainApp app = window_for(road);
    app.capture().start_scan(app.roads());
    ASSERT_TRUE(qv::test::adapters_state(app).idcode_check_job) << app.services().status_text();
    sim_capture::run_until_samples(app, 150);
    ASSERT_TRUE(qv::test::capture_state(app).scan_session) << app.services().status_text() << " / " << qv::test::adapters_state(app).chain_result.value_or("");
    ASSERT_GE(app.capture().waveform().history().samples_appended(), 150u);

    // The IDCODE check went through the tool and found the capture target where the scenario has it.
    ASSERT_TRUE(qv::test::adapters_state(app).chain_report);
    const backends::ChainScanReport& chain = *qv::test::adapters_state(app).chain_report;
    ASSERT_EQ(chain.devices.size(), road.chain_idcodes.size());
    for (std::size_t i = 0; i < chain.devices.size(); ++i) EXPECT_EQ(chain.devices[i].idcode, road.chain_idcodes[i]);
    EXPECT_EQ(chain.capture_target, road.tap);

    // While it runs, the tool executes the one generated script.
    const std::optional<ToolProcess> tool = streaming_tool(road);
    ASSERT_TRUE(tool) << "no single running " << road.tool_program;
    const std::vector<fs::path> scripts = scripts_left();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(fs::path(tool->argv.back()), scripts.front());

    const auto before = Clock::now();
    app.capture().start_scan(app.roads());  // Stop
    EXPECT_LT(Clock::now() - before, 5s) << "the stop waited on the tool";
    EXPECT_FALSE(qv::test::capture_state(app).scan_session);
    EXPECT_FALSE(qv::test::capture_state(app).scan_running);
    EXPECT_TRUE(tool_processes().empty()) << "a tool process outlived the stop";
    EXPECT_TRUE(scripts_left().empty()) << "the script outlived the stop";
    EXPECT_EQ(qv::test::capture_state(app).acquisition.outcome, qv::model::AcquisitionOutcome::Completed);
    EXPECT_EQ(qv::test::capture_state(app).acquisition.source, road.source);
    EXPECT_TRUE(qv::test::adapters_state(app).connected_adapter) << "a stop keeps the cable";
    EXPECT_TRUE(qv::test::adapters_state(app).link) << "the link came back from the capture";

    // Every scan the tool reported was retained, in order: sample k is capture k.
    EXPECT_EQ(qv::test::capture_state(app).capture_counters.dropped_samples, 0u);
    ASSERT_EQ(qv::test::capture_state(app).capture_counters.received, qv::test::capture_state(app).capture_receive.scans_received);
    ASSERT_EQ(app.capture().waveform().history().samples_appended(), qv::test::capture_state(app).capture_receive.scans_received);
    EXPECT_GT(sim_capture::expect_levels_follow_capture_generators(
                  app.capture().waveform().history(), app.model().selected_device(), env_->scenario().chains.at(road.chain).taps.at(road.tap)),
              300);

    const sim::LogSummary log = env_->read_log();
    EXPECT_EQ(log.ir_loads.count("EXTEST"), 0u);
    EXPECT_EQ(log.ir_loads.count("SAMPLE") ? log.ir_loads.at("SAMPLE") : 0, 1);
    EXPECT_TRUE(log.boundary_zero_fill_only);
    EXPECT_GE(log.boundary_shifts, qv::test::capture_state(app).capture_receive.scans_received);
}

INSTANTIATE_TEST_SUITE_P(Roads, ToolCapture, ::testing::Values(kQuartus, kVivado),
                         [](const auto& info) { return std::string(info.param.name); });

// How a capture through a tool ends when the tool fails or says something the session cannot read.
struct ToolFault {
    const char* name;
    const ToolRoad* road;
    std::function<void(nlohmann::json&)> change;
    bool kill_tool_after_32_scans;
    std::string report;
    std::uint64_t samples_at_least;  // retained before the failure; all arrived in earlier batches
};

void PrintTo(const ToolFault& fault, std::ostream* os) { *os << fault.name; }

class ToolCaptureFault : public ToolCaptureTest, public ::testing::WithParamInterface<ToolFault> {};

TEST_P(ToolCaptureFault, FailureInterruptsTheCaptureAndKeepsTheWaveform) {
    const ToolFault& c = GetParam();
    use_de1(c.change);
    MainApp app = window_for(*c.road);
    app.capture().start_scan(app.roads());
    auto longest_frame = sim_capture::run_frames(app, [&] { return !qv::test::adapters_state(app).idcode_check_job; }, 60s);
    ASSERT_TRUE(qv::test::capture_state(app).scan_session) << app.services().status_text() << " / " << qv::test::adapters_state(app).chain_result.value_or("");
    if (c.kill_tool_after_32_scans) {
        longest_frame = std::max(
            longest_frame,
            sim_capture::run_frames(
                app, [&] { return app.capture().waveform().history().samples_appended() >= 32 || !qv::test::capture_state(app).scan_session; }, 60s));
        const std::optional<ToolProcess> tool = streaming_tool(*c.road);
        ASSERT_TRUE(tool);
        ASSERT_EQ(::kill(tool->pid, SIGKILL), 0);
    }
    longest_frame = std::max(longest_frame, sim_capture::run_frames(app, [&] { return !qv::test::capture_state(app).scan_session; }, 60s));
    ASSERT_FALSE(qv::test::capture_state(app).scan_session) << "the capture went on";
    EXPECT_LT(longest_frame, 5s) << "the stop waited on the tool";
    EXPECT_TRUE(tool_processes().empty()) << "a tool process outlived the stop";
    EXPECT_TRUE(scripts_left().empty()) << "the script outlived the stop";

    EXPECT_FALSE(qv::test::capture_state(app).scan_running);
    EXPECT_EQ(qv::test::adapters_state(app).chain_result, c.report);
    EXPECT_EQ(app.services().status_text(), c.report) << "the status line tells the fault, not the capture that ended";
    EXPECT_EQ(qv::test::capture_state(app).acquisition.outcome, qv::model::AcquisitionOutcome::Interrupted);
    EXPECT_EQ(qv::test::capture_state(app).acquisition.failure, c.report);
    EXPECT_EQ(qv::test::capture_state(app).acquisition.source, c.road->source);
    EXPECT_GE(app.capture().waveform().history().samples_appended(), c.samples_at_least);
    EXPECT_EQ(app.capture().waveform().history().memory_samples().size(), app.capture().waveform().history().samples_appended()) << "the waveform is kept";
    EXPECT_FALSE(qv::test::adapters_state(app).connected_adapter);
    EXPECT_TRUE(logged(app, qv::activity::LogLevel::Error, "Capture interrupted; waveform preserved. Reconnect and re-read IDCODE. " + c.report));

    const sim::LogSummary log = env_->read_log();
    EXPECT_EQ(log.ir_loads.count("EXTEST"), 0u);
    EXPECT_EQ(log.ir_loads.count("SAMPLE") ? log.ir_loads.at("SAMPLE") : 0, 1);
    EXPECT_TRUE(log.boundary_zero_fill_only);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ToolCaptureFault,
    ::testing::Values(
        ToolFault{"QuartusChainFails", &kQuartus, [](nlohmann::json& d) { d["quartus"]["fail_after_samples"] = 40; },
                  false, "Quartus JTAG session failed: JTAG chain communication failed", 16},
        ToolFault{"VivadoTargetFails", &kVivado, [](nlohmann::json& d) { d["vivado"]["fail_after_samples"] = 40; },
                  false, "Vivado JTAG session failed: JTAG chain communication failed", 16},
        ToolFault{"VivadoKilled", &kVivado, {}, true,
                  "Vivado JTAG session exited unexpectedly (signal: 9): no diagnostic output", 32},
        // The session reports the line and reads on; the window stops the still-running tool.
        ToolFault{"QuartusUnreadableSampleLine", &kQuartus,
                  [](nlohmann::json& d) { d["quartus"]["chatter"] = {"QUELLMAR_SAMPLE=5,oops,00"}; }, false,
                  "Invalid Quartus sample timestamp 'oops': invalid digit found in string", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
