// The capture road of the main window against the simulated FTDI adapter: Start Scan reads
// the IDCODE, the chain result starts the FTDI worker, frames take the scans in, Stop closes
// the segment. The retained levels are compared with the simulator's generators.
#include "app/main_app.h"
#include "app/recording/recording_controller.h"
#include "support/controller_state.h"

#include "app/capture/scan_review.h"
#include "app/workspace/workspace_controller.h"
#include "backends/ftdi_mpsse/ftdi_driver.h"
#include "formats/waveform_loader.h"
#include "platform/modal_wait.h"
#include "platform/temp_dir.h"
#include "platform/usb_devices.h"
#include "support/sim_capture_support.h"
#include "support/test_files.h"
#include "testing/sim_environment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <thread>
#include <variant>

using namespace qv;
using namespace qv::app;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const fs::path kCycloneBsdl = fs::path(QV_TEST_FIXTURES) / "bsdl" / "5CSEMA5F31C6.bsd";

class SimulatedCapture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(backends::ftdi_mpsse::check_ftdi_driver().ok()) << "the simulated libftd2xx.so must be on LD_LIBRARY_PATH";
        auto base = platform::private_temp_dir();
        ASSERT_TRUE(base.ok());
        auto dir = platform::make_private_dir(*base, "capture-flow-");
        ASSERT_TRUE(dir.ok());
        dir_ = *dir;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The single-TAP board, paced to the clock so every scan has its own microsecond.
    void use_board(const std::function<void(nlohmann::json&)>& change = {}) {
        auto env = sim_capture::paced_single_tap_board(dir_, change);
        ASSERT_TRUE(env.ok()) << env.error();
        env_.emplace(std::move(env.value()));
    }

    // Connects the first simulated FTDI channel as the adapter code does.
    void connect(MainApp& app) {
        ASSERT_NO_FATAL_FAILURE(sim_capture::attach_first_ftdi_channel(app, "FT000001A"));
        ASSERT_NO_FATAL_FAILURE(sim_capture::load_cyclone_model(app));
        app.capture().settings().sample_interval_us = 1;  // keep every scan: sample k is capture k
        app.capture().settings().scan_batch_size = 16;
    }

    // Frame phases until `done` holds (or ten seconds pass).
    static void run_frames(MainApp& app, const std::function<bool()>& done) {
        sim_capture::run_frames(app, done, 60s);
    }

    fs::path dir_;
    std::optional<sim::SimEnvironment> env_;
};

TEST_F(SimulatedCapture, RetainedLevelsFollowTheGeneratorsAndOnlySampleIsLoaded) {
    use_board();
    MainApp app = MainApp::create(StartupInputs{});
    connect(app);
    app.capture().start_scan(app.roads());
    ASSERT_TRUE(qv::test::adapters_state(app).idcode_check_job) << app.services().status_text();
    sim_capture::run_until_samples(app, 120);
    ASSERT_GE(app.capture().waveform().history().samples_appended(), 120u) << app.services().status_text();
    app.capture().start_scan(app.roads());  // Stop
    EXPECT_FALSE(qv::test::capture_state(app).scan_session);
    EXPECT_TRUE(qv::test::adapters_state(app).link);  // handed back
    EXPECT_EQ(qv::test::capture_state(app).acquisition.outcome, qv::model::AcquisitionOutcome::Completed);
    EXPECT_EQ(qv::test::capture_state(app).acquisition.source, "ftdi-mpsse-host-estimated");
    // Nothing was dropped, so retained sample k is the k-th capture.
    ASSERT_EQ(app.capture().waveform().history().samples_appended(), qv::test::capture_state(app).capture_receive.scans_received);

    EXPECT_GT(sim_capture::expect_levels_follow_capture_generators(app.capture().waveform().history(), app.model().selected_device(),
                                                                   env_->scenario().chains.at("board").taps.at(0)),
              300);

    const sim::LogSummary log = env_->read_log();
    EXPECT_EQ(log.ir_loads.count("EXTEST"), 0u);
    EXPECT_EQ(log.ir_loads.at("SAMPLE"), 1);
    EXPECT_TRUE(log.boundary_zero_fill_only);
}

// A native dialog holds the window thread for as long as the user takes (a file name typed
// during a capture): meanwhile the capture takes its scans as a frame would, and none overflow
// a buffer that holds about a second of them (the board scans some 4,000 times a second).
TEST_F(SimulatedCapture, ADialogOpenDuringTheCaptureLosesNoScan) {
    use_board();
    MainApp app = MainApp::create(StartupInputs{});
    connect(app);
    app.capture().settings().scan_buffer_capacity = 4096;
    app.capture().start_scan(app.roads());
    sim_capture::run_until_samples(app, 20);
    ASSERT_TRUE(qv::test::capture_state(app).scan_session) << app.services().status_text();

    const auto previous = platform::set_modal_wait_hook([&] { app.keep_capture_going(); });
    const std::uint64_t before = app.capture().waveform().history().samples_appended();
    const auto answered = platform::run_modal_child({"sh", {"-c", "sleep 3; echo /chosen/capture.qm"}, {}, {}, {}});
    platform::set_modal_wait_hook(previous);
    ASSERT_TRUE(answered);
    EXPECT_TRUE(answered->status.success());
    EXPECT_EQ(answered->stdout_text, "/chosen/capture.qm\n");
    EXPECT_GT(app.capture().waveform().history().samples_appended(), before + 1000) << "the capture went on behind the dialog";

    app.capture().start_scan(app.roads());  // Stop
    EXPECT_EQ(qv::test::capture_state(app).capture_counters.dropped_samples, 0u);
    EXPECT_EQ(app.capture().waveform().history().samples_appended(), qv::test::capture_state(app).capture_receive.scans_received);
}

TEST_F(SimulatedCapture, PulledCableInterruptsTheCaptureAndKeepsTheWaveform) {
    use_board([](nlohmann::json& doc) { doc["ftdi"][0]["faults"]["unplug_after_reads"] = 60; });
    MainApp app = MainApp::create(StartupInputs{});
    connect(app);
    app.capture().start_scan(app.roads());
    run_frames(app, [&] { return sim_capture::capture_ended(app) && app.capture().waveform().history().samples_appended() > 0; });
    EXPECT_FALSE(qv::test::capture_state(app).scan_session);
    EXPECT_GT(app.capture().waveform().history().samples_appended(), 0u);
    EXPECT_EQ(qv::test::capture_state(app).acquisition.outcome, qv::model::AcquisitionOutcome::Interrupted);
    ASSERT_TRUE(qv::test::adapters_state(app).chain_result);
    EXPECT_TRUE(qv::test::adapters_state(app).chain_result->starts_with("MPSSE batch")) << *qv::test::adapters_state(app).chain_result;
    // The status line tells the fault, not the capture that no longer runs.
    EXPECT_EQ(app.services().status_text(), *qv::test::adapters_state(app).chain_result);
    EXPECT_FALSE(qv::test::adapters_state(app).connected_adapter);
    EXPECT_FALSE(qv::test::adapters_state(app).link);
    bool told = false;
    for (const auto& e : app.services().activity().activity_log.entries)
        told = told || (e.level == qv::activity::LogLevel::Error && e.message.starts_with("Capture interrupted; waveform preserved. Reconnect"));
    EXPECT_TRUE(told);

    // What the message promises: the kept samples are saved as they are, with the cable gone.
    const std::uint64_t kept = app.capture().waveform().history().samples_appended();
    const fs::path saved = dir_ / "pulled.qm";
    ASSERT_EQ(app.start_recording_save(saved), std::nullopt);
    run_frames(app, [&] {
        app.poll_recording_save();
        return !app.recording().save_pending();
    });
    ASSERT_TRUE(app.recording().last_save() && app.recording().last_save()->outcome.ok()) << app.services().status_text();
    formats::LoadProgress progress;
    auto loaded = formats::load_recording_file(saved, std::nullopt, progress);
    ASSERT_TRUE(loaded.ok()) << loaded.error().message();
    EXPECT_EQ(loaded->samples.size(), kept);
    EXPECT_EQ(loaded->source, "ftdi-mpsse-host-estimated");
}

TEST_F(SimulatedCapture, DisconnectWhileScanningStopsTheCaptureFirst) {
    use_board();
    MainApp app = MainApp::create(StartupInputs{});
    connect(app);
    app.capture().start_scan(app.roads());
    sim_capture::run_until_samples(app, 20);
    ASSERT_TRUE(qv::test::capture_state(app).scan_session) << app.services().status_text();
    auto gone = app.capture().disconnect_adapter(app.roads());
    ASSERT_TRUE(gone.ok());
    EXPECT_FALSE(qv::test::capture_state(app).scan_session);
    EXPECT_FALSE(qv::test::capture_state(app).scan_running);
    EXPECT_EQ(qv::test::capture_state(app).acquisition.outcome, qv::model::AcquisitionOutcome::Completed) << "the worker was joined and the segment closed cleanly";
    EXPECT_FALSE(qv::test::adapters_state(app).connected_adapter);
    EXPECT_FALSE(qv::test::adapters_state(app).link) << "the handle came back from the worker and was closed";
    EXPECT_EQ(app.services().status_text(), "Disconnected");
    bool stopped_first = false;
    for (const auto& e : app.services().activity().activity_log.entries) {
        if (e.message == "Scan stopped before disconnect.") stopped_first = true;
        if (e.message == "USB adapter disconnected.") {
            EXPECT_TRUE(stopped_first);
        }
    }
    EXPECT_TRUE(stopped_first);
}

// The Cyclone V's BSDL with one passage replaced, written into `dir`.
fs::path edited_bsdl(const fs::path& dir, std::string_view name, std::string_view from, std::string_view to) {
    std::string text = test::read_file(kCycloneBsdl);
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    const fs::path path = dir / name;
    test::write_file(path, text);
    return path;
}

// Refusals a bench user meets at Start Scan: each leaves the imported model selected, the cable
// connected with its handle back in the window, and the board untouched by SAMPLE or EXTEST.
TEST_F(SimulatedCapture, StartScanRefusalsKeepTheModelTheCableAndTheBoard) {
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> board;
        fs::path bsdl;
        std::string status;  // how the status line begins
        std::string logged;  // how a log line begins
    };
    const std::vector<Case> cases = {
        {"a BSDL of another chip", {},
         edited_bsdl(dir_, "other_chip.bsd", "\"0010110100010010\" &", "\"0010110100010011\" &"),
         "BSDL/device ID mismatch; Start Scan blocked",
         "BSDL/device ID mismatch: expected 0x02D130DD with mask 0xFFFFFFFF, hardware returned 0x02D120DD. Start Scan was blocked."},
        {"a SAMPLE opcode one bit short of the instruction register", {},
         edited_bsdl(dir_, "short_sample.bsd", "SAMPLE       (0000000101)", "SAMPLE       (000000101)"),
         "The SAMPLE opcode has 9 bits but the instruction register has 10; check the BSDL's INSTRUCTION_LENGTH and "
         "INSTRUCTION_OPCODE before capturing.",
         "The SAMPLE opcode has 9 bits but the instruction register has 10; check the BSDL's INSTRUCTION_LENGTH and "
         "INSTRUCTION_OPCODE before capturing."},
        {"no board behind the cable (TDO stuck low)", [](nlohmann::json& doc) { doc["chains"]["board"]["tdo_stuck"] = 0; },
         kCycloneBsdl, "JTAG failed: No valid JTAG IDCODE at 6.000 MHz or recovery TCK 3.000 MHz. Check target power",
         "No valid JTAG IDCODE at 6.000 MHz or recovery TCK 3.000 MHz. Check target power"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        use_board(c.board);
        MainApp app = MainApp::create(StartupInputs{});
        connect(app);
        app.workspace().import_bsdl_from(c.bsdl);
        const std::string model = app.model().selected_device().name;
        const std::size_t models = app.model().devices().size();
        app.capture().start_scan(app.roads());
        run_frames(app, [&] { return !qv::test::adapters_state(app).idcode_check_job; });
        EXPECT_TRUE(app.services().status_text().starts_with(c.status)) << app.services().status_text();
        bool logged = false;
        for (const auto& e : app.services().activity().activity_log.entries) logged = logged || e.message.starts_with(c.logged);
        EXPECT_TRUE(logged) << c.logged;
        EXPECT_FALSE(qv::test::capture_state(app).scan_session);
        EXPECT_FALSE(qv::test::capture_state(app).scan_running);
        EXPECT_EQ(app.model().selected_device().name, model);
        EXPECT_EQ(app.model().devices().size(), models);
        EXPECT_TRUE(qv::test::adapters_state(app).connected_adapter);
        EXPECT_TRUE(qv::test::adapters_state(app).link) << "the handle came back from the IDCODE read";
        const sim::LogSummary log = env_->read_log();
        EXPECT_EQ(log.ir_loads.count("SAMPLE"), 0u);
        EXPECT_EQ(log.ir_loads.count("EXTEST"), 0u);
        EXPECT_EQ(log.boundary_shifts, 0u);
        qv::test::adapters_state(app).link.reset();
        fs::remove(env_->log_path());
    }
}

// A model read back from a workspace file waits for the user's review: Start Scan touches
// nothing until Continue, which goes on to the IDCODE check and the capture.
TEST_F(SimulatedCapture, WorkspaceModelIsCapturedOnlyAfterContinue) {
    use_board();
    const fs::path workspace = dir_ / "bench.qvw";
    {
        MainApp saver = MainApp::create(StartupInputs{});
        saver.workspace().import_bsdl_from(kCycloneBsdl);
        ASSERT_TRUE(saver.workspace().save_workspace_to(workspace).ok());
    }
    MainApp app = MainApp::create(StartupInputs{});
    connect(app);
    ASSERT_TRUE(app.workspace().load_workspace_from(workspace).ok());
    ASSERT_TRUE(app.model().selected_device().sample_needs_review);

    app.capture().start_scan(app.roads());
    EXPECT_TRUE(app.capture().scan_review_prompt());
    EXPECT_FALSE(qv::test::adapters_state(app).idcode_check_job) << "nothing reaches the cable before the review";
    const auto review = scan_review_of(app.model().selected_device());
    ASSERT_TRUE(review);
    EXPECT_EQ(review->bits, "0000000101");

    app.capture().answer_scan_review(app.roads(), ScanReviewAnswer::Continue);
    EXPECT_FALSE(app.capture().scan_review_prompt());
    sim_capture::run_until_samples(app, 20);
    EXPECT_TRUE(qv::test::capture_state(app).scan_running) << app.services().status_text();
    EXPECT_GE(app.capture().waveform().history().samples_appended(), 20u);
    app.capture().start_scan(app.roads());
    EXPECT_FALSE(qv::test::capture_state(app).scan_running);

    // Released once: the next Start Scan goes straight to the chain check.
    app.capture().start_scan(app.roads());
    EXPECT_FALSE(app.capture().scan_review_prompt());
    run_frames(app, [&] { return qv::test::capture_state(app).scan_running || sim_capture::capture_ended(app); });
    EXPECT_TRUE(qv::test::capture_state(app).scan_running) << app.services().status_text();
    app.capture().start_scan(app.roads());
    EXPECT_EQ(env_->read_log().ir_loads.count("EXTEST"), 0u);
}

// The DE1-SoC through its FT2232H, as the window's Start Scan reads it.
class De1SocThroughFtdi : public SimulatedCapture {
protected:
    // The shipped scenario, paced to the clock and the FPGA reading the fixture BSDL.
    void use_de1() {
        auto doc = nlohmann::json::parse(std::ifstream(sim::built_sim_paths().scenarios_dir / "de1_soc.json"));
        doc["time_scale"] = 1.0;
        doc["pace_to_tck"] = true;
        for (auto& [name, chain] : doc["chains"].items())
            for (auto& device : chain["devices"])
                if (device.contains("bsdl")) device["bsdl"] = kCycloneBsdl.string();
        auto env = sim::SimEnvironment::from_json(doc.dump(), dir_);
        ASSERT_TRUE(env.ok()) << env.error();
        env_.emplace(std::move(env.value()));
        env_->apply_to_this_process();
        platform::set_usb_devices_root_for_tests(env_->sysfs_root());
    }

    // The FT2232H listed and connected, and only the FPGA's BSDL loaded.
    void connect_ft2232h(MainApp& app) {
        platform::set_usb_devices_root_for_tests({});
        std::optional<std::size_t> ftdi;
        for (std::size_t i = 0; i < qv::test::adapters_state(app).adapters.size(); ++i)
            if (qv::test::adapters_state(app).adapters[i].kind == backends::AdapterKind::FtdiMpsse && !ftdi) ftdi = i;
        ASSERT_TRUE(ftdi) << "the simulated FT2232H is listed";
        qv::test::adapters_state(app).selected_adapter = ftdi;
        auto connected = app.capture().connect_adapter(app.roads());
        ASSERT_TRUE(connected.ok()) << connected.error().message();
        ASSERT_NO_FATAL_FAILURE(sim_capture::load_cyclone_model(app));
        app.capture().settings().sample_interval_us = 1;
        app.capture().settings().scan_batch_size = 16;
    }

    // The instructions each TAP was given, by TAP name, in the order the log has them.
    std::map<std::string, std::vector<std::string>> instructions_by_tap() const {
        std::map<std::string, std::vector<std::string>> out;
        std::ifstream log(env_->log_path());
        for (std::string line; std::getline(log, line);) {
            const auto event = nlohmann::json::parse(line, nullptr, false);
            if (event.is_object() && event.value("event", "") == "ir_update")
                out[event.value("tap_name", "")].push_back(event.value("instruction", ""));
        }
        return out;
    }
};

// The FPGA is captured with the HPS debug port in BYPASS: its IR length comes from its kind, the
// FPGA's from the loaded BSDL, and the cells are read from their place in the two-TAP scan.
TEST_F(De1SocThroughFtdi, FpgaIsCapturedWithTheHpsPortInBypass) {
    ASSERT_NO_FATAL_FAILURE(use_de1());
    MainApp app = MainApp::create(StartupInputs{});
    ASSERT_NO_FATAL_FAILURE(connect_ft2232h(app));
    app.capture().start_scan(app.roads());
    ASSERT_TRUE(qv::test::adapters_state(app).idcode_check_job) << app.services().status_text();
    sim_capture::run_until_samples(app, 64);
    ASSERT_TRUE(qv::test::capture_state(app).scan_running) << app.services().status_text();
    ASSERT_GE(app.capture().waveform().history().samples_appended(), 64u);
    const auto& listed = qv::test::adapters_state(app).chain_report->devices;
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, "SOCVHPS");
    app.capture().start_scan(app.roads());  // Stop
    EXPECT_TRUE(qv::test::adapters_state(app).link);

    // Every capture-counted generator, CLOCK_50 among them, read back from the FPGA's cells.
    const sim::TapSpec& fpga = env_->scenario().chains.at("de1").taps.at(1);
    EXPECT_GT(sim_capture::expect_levels_follow_capture_generators(app.capture().waveform().history(),
                                                                   app.model().devices().front(), fpga),
              64);
    const auto given = instructions_by_tap();
    for (const auto& [tap, names] : given)
        for (const std::string& name : names) EXPECT_NE(name, "EXTEST") << tap;
    ASSERT_TRUE(given.count("SOCVHPS"));
    for (const std::string& name : given.at("SOCVHPS")) EXPECT_EQ(name, "BYPASS");
    ASSERT_TRUE(given.count("5CSEMA5"));
    EXPECT_EQ(given.at("5CSEMA5").back(), "SAMPLE");
}

// Lengths that are unknown, or that the cable contradicts, refuse Start Scan with the reason
// before any instruction is loaded; the adapter stays connected for another try.
TEST_F(De1SocThroughFtdi, WrongOrMissingIrLengthsAreRefusedBeforeAnyShift) {
    using Kind = backends::CaptureStartErrorKind;
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> board;  // changes to the scenario
        std::vector<std::optional<std::uint32_t>> given;
        Kind refusal;
        const char* detail;
    };
    const auto hps_unknown = [](nlohmann::json& doc) { doc["chains"]["de1"]["devices"][0]["idcode"] = "0x1BA0047F"; };
    const Case cases[] = {
        {"an HPS port of no known kind", hps_unknown, {}, Kind::IrLengthsUnknown,
         "No instruction-register length is known for TAP 1 (IDCODE 1BA0047F)."},
        {"the HPS length given one short", {}, {3, std::nullopt}, Kind::IrLengthsMismatch,
         "The instruction registers measure 14 bits in all where the given lengths add up to 13."},
        {"both given, split wrongly", {}, {6, 8}, Kind::IrLengthsMismatch,
         "TAP 2 is given an IR of 8 bits where its BSDL has 10."},
        {"lengths for another chain", {}, {4}, Kind::IrLengthsMismatch,
         "1 instruction-register lengths were given for a chain of 2 TAPs."},
        // Nothing the user can give names it through this cable: the refusal says so, not
        // where a length might be entered.
        {"a TAP without IDCODE", [](nlohmann::json& doc) { doc["chains"]["de1"]["devices"][0]["idcode"] = nullptr; }, {},
         Kind::TapWithoutIdcode, "TAP 1 from the TDI end has no IDCODE, so its instruction-register length cannot be named."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = nlohmann::json::parse(std::ifstream(sim::built_sim_paths().scenarios_dir / "de1_soc.json"));
        for (auto& [name, chain] : doc["chains"].items())
            for (auto& device : chain["devices"])
                if (device.contains("bsdl")) device["bsdl"] = kCycloneBsdl.string();
        if (c.board) c.board(doc);
        auto env = sim::SimEnvironment::from_json(doc.dump(), dir_);
        ASSERT_TRUE(env.ok()) << env.error();
        env_.emplace(std::move(env.value()));
        env_->apply_to_this_process();
        platform::set_usb_devices_root_for_tests(env_->sysfs_root());
        MainApp app = MainApp::create(StartupInputs{});
        ASSERT_NO_FATAL_FAILURE(connect_ft2232h(app));
        app.capture().settings().given_ir_lengths = c.given;

        const auto begun = app.capture().begin_scan_start(app.roads());
        ASSERT_TRUE(begun.ok());
        run_frames(app, [&] { return app.capture().scan_start_end().has_value(); });
        const auto& end = app.capture().scan_start_end();
        ASSERT_TRUE(end && end->refusal) << app.services().status_text();
        const auto* refused = std::get_if<backends::CaptureStartError>(&*end->refusal);
        ASSERT_TRUE(refused) << refusal_message(*end->refusal);
        EXPECT_EQ(refused->kind, c.refusal);
        EXPECT_EQ(refused->detail, c.detail);
        EXPECT_EQ(app.services().status_text(), backends::CaptureStartError(c.refusal).message());
        EXPECT_FALSE(qv::test::capture_state(app).scan_session);
        EXPECT_TRUE(qv::test::adapters_state(app).link) << "the handle came back";

        const sim::LogSummary log = env_->read_log();
        EXPECT_EQ(log.ir_loads.count("SAMPLE"), 0u);
        EXPECT_EQ(log.ir_loads.count("EXTEST"), 0u);
        EXPECT_EQ(log.boundary_shifts, 0u);
    }
}

}  // namespace
