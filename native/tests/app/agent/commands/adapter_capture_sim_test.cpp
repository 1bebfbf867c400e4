// An agent's whole road against the simulated FT2232H through the command handlers: list and
// select the adapter, connect, identify the chain, capture, stop and disconnect.
#include "app/agent/commands/command_handlers.h"
#include "support/controller_state.h"

#include "app/agent/agent_controller.h"
#include "app/main_app.h"
#include "backends/ftdi_mpsse/ftdi_driver.h"
#include "platform/temp_dir.h"
#include "platform/usb_devices.h"
#include "support/sim_capture_support.h"
#include "testing/sim_environment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace qv;
using namespace qv::app;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace ac = qv::app::agent_commands;
namespace command = qv::agent::command;

namespace {

// The environment is a member and the application a local of each test, so the application is gone
// before the simulated board is. A test calls use_board() before it refreshes the adapters, or the
// list would not show the board.
class AgentOnSimulatedBoard : public ::testing::Test {
protected:
    void SetUp() override {
        // Checked first because connecting goes through the driver library: without the simulated
        // one, later steps would fail with far less telling errors.
        ASSERT_TRUE(backends::ftdi_mpsse::check_ftdi_driver().ok()) << "the simulated libftd2xx.so must be on LD_LIBRARY_PATH";
        auto base = platform::private_temp_dir();
        ASSERT_TRUE(base.ok());
        auto dir = platform::make_private_dir(*base, "agent-capture-");
        ASSERT_TRUE(dir.ok());
        dir_ = *dir;
    }
    // The USB root is set through a free function and outlives the test, so it is reset here.
    // Otherwise the next test would list devices from a folder that the next line deletes.
    void TearDown() override {
        platform::set_usb_devices_root_for_tests({});
        fs::remove_all(dir_);
    }

    // The single-TAP board, paced to the clock, with its USB devices visible to the adapter list.
    void use_board() {
        auto env = sim_capture::paced_single_tap_board(dir_);
        ASSERT_TRUE(env.ok()) << env.error();
        // The environment is moved into the member first, and the root below is taken from the
        // member, which lives as long as the fixture.
        env_.emplace(std::move(env.value()));
        platform::set_usb_devices_root_for_tests(env_->sysfs_root());
    }

    fs::path dir_;
    // Optional because the board is built by use_board() and not by SetUp().
    std::optional<sim::SimEnvironment> env_;
};

// Commands go straight to execute() on the test thread, with no socket or frame between. A reply
// with 200 describes finished work, while 202 means the work was only accepted and frames must run
// before its result shows.
TEST_F(AgentOnSimulatedBoard, ListConnectScanCaptureStopDisconnect) {
    use_board();
    MainApp app = MainApp::create(StartupInputs{});
    // A fatal assertion inside the helper returns from the helper only. The wrapper ends this test
    // too, so no later step runs without a model.
    ASSERT_NO_FATAL_FAILURE(sim_capture::load_cyclone_model(app));
    app.capture().settings().sample_interval_us = 1;
    // 7 MHz is no divisor of the FT2232H's 60 MHz clock: the cable runs the next slower, 6 MHz.
    app.capture().settings().tck_hz = 7'000'000;
    // Yields null while no cable is connected, and otherwise the clock the hardware really runs
    // at.
    const auto clock_in = [](const nlohmann::json& status) { return status["adapter"]["actual_tck_hz"]; };
    EXPECT_EQ(clock_in(app.agent().status_json()), nullptr) << "no cable connected";

    const auto refreshed = app.agent().execute(command::RefreshAdapters{}, {});
    ASSERT_EQ(refreshed.status, 200);
    std::optional<std::uint64_t> ftdi;
    // Picks the first FTDI entry by its kind, so the test does not depend on its place in the
    // list. The position found is the index that SelectAdapter expects.
    for (std::size_t i = 0; i < refreshed.body["adapters"].size() && !ftdi; ++i)
        if (refreshed.body["adapters"][i]["kind"] == "ftdi_mpsse") ftdi = i;
    ASSERT_TRUE(ftdi) << refreshed.body.dump();
    EXPECT_EQ(refreshed.body["connected"], nullptr);

    const auto selected = app.agent().execute(command::SelectAdapter{*ftdi}, {});
    ASSERT_EQ(selected.status, 200) << selected.body.dump();
    EXPECT_EQ(selected.body["selected_index"], *ftdi);

    const auto connected = app.agent().execute(command::Connect{}, {});
    ASSERT_EQ(connected.status, 200) << connected.body.dump();
    EXPECT_TRUE(connected.body["message"].get<std::string>().starts_with("Connected to ")) << connected.body["message"];
    // The chip divides 30 MHz by a whole number here: 30 / 4 = 7.5 MHz would exceed the 7 MHz
    // asked for, so it takes 30 / 5 = 6 MHz. The requested value is still reported beside it.
    EXPECT_EQ(clock_in(connected.body["status"]), 6'000'000);
    EXPECT_EQ(connected.body["status"]["adapter"]["requested_tck_hz"], 7'000'000);
    // The connected member repeats the adapter's whole list entry, not its index.
    EXPECT_EQ(app.agent().execute(command::Adapters{}, {}).body["connected"], refreshed.body["adapters"][*ftdi]);
    EXPECT_EQ(app.agent().execute(command::Connect{}, {}).body["error"], "already_connected");

    const auto scan = app.agent().execute(command::ScanChain{}, {});
    ASSERT_EQ(scan.status, 202) << scan.body.dump();
    // No frame has run since the first scan was accepted, so its job is still held and this
    // refusal does not depend on how quickly the scan ends.
    EXPECT_EQ(app.agent().execute(command::ScanChain{}, {}).body["error"], "jtag_busy") << "one identification at a time";
    // The job is cleared by a frame that takes its result, so frames have to run before the report
    // can be read.
    sim_capture::run_frames(app, [&] { return !qv::test::adapters_state(app).idcode_check_job; }, 30s);
    ASSERT_TRUE(qv::test::adapters_state(app).chain_report) << app.services().status_text();
    EXPECT_EQ(qv::test::adapters_state(app).chain_report->devices.size(), 1u);
    EXPECT_FALSE(qv::test::capture_state(app).scan_session) << "an agent's chain scan starts no capture";

    const auto started = app.agent().execute(command::StartCapture{}, {});
    ASSERT_EQ(started.status, 202) << started.body.dump();
    sim_capture::run_until_samples(app, 50);
    ASSERT_TRUE(qv::test::capture_state(app).scan_running) << app.services().status_text();
    EXPECT_EQ(clock_in(app.agent().status_json()), 6'000'000) << "the capture holds the link, the clock still shows";
    EXPECT_GE(app.capture().waveform().history().samples_appended(), 50u);
    // While a capture runs, neither a second start nor a new configuration is accepted.
    EXPECT_EQ(app.agent().execute(command::StartCapture{}, {}).body["error"], "capture_running");
    EXPECT_EQ(app.agent().execute(command::ConfigureCapture{100}, {}).body["error"], "capture_running");

    // Stopping answers 200 and not 202: its own status already shows capture_running as false,
    // with no frame run in between.
    const auto stopped = app.agent().execute(command::StopCapture{}, {});
    ASSERT_EQ(stopped.status, 200) << stopped.body.dump();
    EXPECT_EQ(stopped.body["status"]["operations"]["capture_running"], false);
    EXPECT_EQ(stopped.body["status"]["status"], "Boundary scan stopped by Agent Bridge.");
    EXPECT_FALSE(qv::test::capture_state(app).scan_session);
    // A stop on request is a regular end of the acquisition, not an aborted one.
    EXPECT_EQ(qv::test::capture_state(app).acquisition.outcome, qv::model::AcquisitionOutcome::Completed);
    EXPECT_EQ(app.agent().execute(command::StopCapture{}, {}).body["error"], "capture_not_running");

    const auto gone = app.agent().execute(command::Disconnect{}, {});
    ASSERT_EQ(gone.status, 200) << gone.body.dump();
    // Equal to a status taken afterwards, so the reply must be built after the link is gone and
    // not before.
    EXPECT_EQ(gone.body["status"], app.agent().status_json());
    EXPECT_EQ(clock_in(gone.body["status"]), nullptr);
    EXPECT_FALSE(qv::test::adapters_state(app).connected_adapter);
    EXPECT_FALSE(qv::test::adapters_state(app).link);

    const sim::LogSummary log = env_->read_log();
    // EXTEST would drive the board's pins from the boundary cells, which a capture must never do.
    // SAMPLE is loaded once for the whole run, since the instruction stays in place while the data
    // register is read again and again.
    EXPECT_EQ(log.ir_loads.count("EXTEST"), 0u);
    EXPECT_EQ(log.ir_loads.at("SAMPLE"), 1);
}

// A capture waits for its chain's IDCODE check before it starts; a stop that comes meanwhile
// is no refusal: the capture never starts and the cable is free once the check has ended.
TEST_F(AgentOnSimulatedBoard, AStopWhileTheIdcodeIsCheckedMeansTheCaptureNeverStarts) {
    use_board();
    MainApp app = MainApp::create(StartupInputs{});
    ASSERT_NO_FATAL_FAILURE(sim_capture::load_cyclone_model(app));
    const auto refreshed = app.agent().execute(command::RefreshAdapters{}, {});
    std::optional<std::uint64_t> ftdi;
    for (std::size_t i = 0; i < refreshed.body["adapters"].size() && !ftdi; ++i)
        if (refreshed.body["adapters"][i]["kind"] == "ftdi_mpsse") ftdi = i;
    ASSERT_TRUE(ftdi) << refreshed.body.dump();
    ASSERT_EQ(app.agent().execute(command::SelectAdapter{*ftdi}, {}).status, 200);
    ASSERT_EQ(app.agent().execute(command::Connect{}, {}).status, 200);

    ASSERT_EQ(app.agent().execute(command::StartCapture{}, {}).status, 202);
    // Even if the check has already finished in the background, its job stays set until a frame
    // runs. The stop below therefore always meets a capture that is still waiting.
    ASSERT_TRUE(qv::test::adapters_state(app).idcode_check_job) << "the check runs until a frame takes its result";
    const auto stopped = app.agent().execute(command::StopCapture{}, {});
    ASSERT_EQ(stopped.status, 200) << stopped.body.dump();
    EXPECT_EQ(stopped.body["message"], "Boundary-scan capture stopped.");
    EXPECT_EQ(stopped.body["status"]["status"], "Boundary scan stopped by Agent Bridge.");

    // The check is first allowed to end. The next line then runs frames for another 200 ms with a
    // condition that never holds, giving a wrongly remembered start the time to show itself.
    sim_capture::run_frames(app, [&] { return !qv::test::adapters_state(app).idcode_check_job; }, 30s);
    sim_capture::run_frames(app, [] { return false; }, 200ms);
    EXPECT_FALSE(qv::test::capture_state(app).scan_session);
    EXPECT_FALSE(qv::test::capture_state(app).scan_running);
    // The first stop used up the pending start, so a second one finds nothing to stop.
    EXPECT_EQ(app.agent().execute(command::StopCapture{}, {}).body["error"], "capture_not_running");
    EXPECT_EQ(env_->read_log().ir_loads.count("SAMPLE"), 0u) << "nothing was sampled";
}

}  // namespace
