// The capture commands on a headless MainApp: the refusal order of start, stop and configure,
// the SAMPLE instruction verdicts, the configure and view answers.
#include "app/agent/commands/command_handlers.h"
#include "support/controller_state.h"

#include "app/agent/agent_controller.h"
#include "app/main_app.h"
#include "support/agent_command_conditions.h"
#include "backends/scan_session.h"
#include "platform/channel.h"
#include "platform/clock.h"
#include "agent/command_handoff.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <functional>
#include <limits>

using namespace qv;
using namespace qv::app;
using namespace qv::app::agent_commands::test;
namespace ac = qv::app::agent_commands;
namespace command = qv::agent::command;

namespace {

// Builds the app each capture test starts from. The device list is replaced by one device and
// index 0 selected before arrange() applies the conditions, so the conditions meet an app that
// already has a selected device. Tests that leave an arranged job or backend in place call
// release() before the app goes out of scope.
MainApp app_with(const Conditions& conditions, model::JtagDevice device = ready_device()) {
    MainApp app = MainApp::create(StartupInputs{});
    app.model().devices() = {std::move(device)};
    app.model().set_selected_index(0);
    arrange(app, conditions);
    return app;
}

// Overwrites both SAMPLE fields of ready_device(). Passing nullopt gives a device with no SAMPLE
// at all, and the review flag is set independently of the opcode, so a test can combine the two
// and see which verdict comes first.
model::JtagDevice with_sample(std::optional<model::JtagInstruction> sample, bool needs_review = false) {
    model::JtagDevice device = ready_device();
    device.sample_instruction = std::move(sample);
    device.sample_needs_review = needs_review;
    return device;
}

// One text for four different holders of the cable: an active backend, chain identification, a CPU
// package job and a CPU package waveform.
constexpr const char* kBusy = "A JTAG or waveform file operation is already running.";

// Most rows carry later faults as well as the one they expect, so moving a check changes the
// answer. The first row has a running capture, a chain job and no SAMPLE, yet must say
// not_connected; adding the connection turns the same state into capture_running.
TEST(CaptureCommands, StartRefusesInOrder) {
    // Used in the connection and busy rows too, which shows that those checks come before SAMPLE
    // is looked at.
    const model::JtagDevice missing = with_sample(std::nullopt);
    const struct {
        const char* what;
        Conditions conditions;
        model::JtagDevice device;
        const char* error;
        const char* message;
    } cases[] = {
        {"not connected", {.capture = true, .chain_job = true}, missing, "not_connected", "Connect a JTAG adapter before starting capture."},
        {"capture running", {.connected = true, .capture = true, .chain_job = true}, missing, "capture_running",
         "Boundary-scan capture is already running."},
        {"backend active", {.connected = true, .backend = true}, missing, "jtag_busy", kBusy},
        {"identification", {.connected = true, .chain_job = true}, missing, "jtag_busy", kBusy},
        {"CPU package job", {.connected = true, .cpu_job = true}, missing, "jtag_busy", kBusy},
        {"CPU package waveform", {.connected = true, .cpu_waveform = true}, ready_device(), "jtag_busy", kBusy},
        {"no SAMPLE", {.connected = true}, missing, "sample_instruction_missing",
         "This device has no SAMPLE instruction. Import its BSDL before capturing."},
        {"opcode and value differ", {.connected = true}, with_sample(model::JtagInstruction{"SAMPLE", "0000000101", 4}, true),
         "sample_instruction_inconsistent", "This device's SAMPLE opcode and value disagree. Import its BSDL again before capturing."},
        {"opcode not binary", {.connected = true}, with_sample(model::JtagInstruction{"SAMPLE", "-1", 1}),
         "sample_instruction_inconsistent", "This device's SAMPLE opcode and value disagree. Import its BSDL again before capturing."},
        {"from a workspace", {.connected = true}, with_sample(model::JtagInstruction{"SAMPLE", "0000000101", 5}, true),
         "sample_instruction_unreviewed",
         "This device's SAMPLE instruction came from a workspace file. Review it in the application or import the BSDL."},
    };
    // The SAMPLE rows turn on the opcode read as binary: "0000000101" is 5, so a value of 4
    // disagrees and a value of 5 agrees. The disagreeing row also needs review and still answers
    // inconsistent, so consistency is judged before review. "-1" is not binary and counts as
    // inconsistent, whatever its value.
    for (const auto& c : cases) {
        MainApp app = app_with(c.conditions, c.device);
        // Taken after the conditions are arranged, so the comparison below shows that the refusal
        // itself changed nothing in the snapshot.
        const Snapshot before = snapshot(app);
        const auto reply = app.agent().execute(command::StartCapture{}, {});
        // The whole reply is compared, so an extra member in the body fails the test just as a
        // wrong code does.
        EXPECT_EQ(reply, (agent::http::AgentReply{409, {{"ok", false}, {"error", c.error}, {"message", c.message}}})) << c.what;
        EXPECT_EQ(snapshot(app), before) << c.what;
        EXPECT_FALSE(app.capture().scan_review_prompt()) << c.what << ": the window's review prompt is not the agent's answer";
        release(app);
    }
}

// A boundary register that cannot be shifted as described is refused on both roads before the
// IDCODE read: the agent hears the reason instead of a 202, and the last JTAG error says it.
TEST(CaptureCommands, StartRefusesABoundaryRegisterItCannotShift) {
    // Makes a device whose single pin reads cell 0 and drives the given output cell. Cells count
    // from 0, so the register needs at least cell + 1 bits.
    const auto with_register = [](std::optional<std::uint32_t> length, std::optional<std::string> unusable, std::uint32_t cell) {
        model::JtagDevice device = ready_device();
        device.bsr_length = length;
        // The length as text, used with an empty bsr_length. It separates a BOUNDARY_LENGTH that
        // was given but is too long from one that is absent.
        device.unusable_bsr_length = std::move(unusable);
        model::Pin pin;
        pin.id = "p";
        // Kept at 0 so that the output cell alone sets the needed length. A check that looked only
        // at bsr_cell would accept 10 bits for cell 1484.
        pin.bsr_cell = 0;
        pin.bsr_output_cell = cell;
        device.pins = {pin};
        return device;
    };
    // The zero-length row would also be too short for cell 0, but zero is reported first. The last
    // row is off by one: 1484 bits hold cells 0 to 1483, so cell 1484 does not fit.
    const struct {
        model::JtagDevice device;
        const char* error;
        const char* message;
    } cases[] = {
        {with_register(std::nullopt, std::nullopt, 0), "no_boundary_length", "The selected BSDL does not define BOUNDARY_LENGTH."},
        {with_register(std::nullopt, "2000000000", 0), "boundary_length_too_long",
         "The selected BSDL's BOUNDARY_LENGTH 2000000000 is longer than the 524296 bits a capture can shift."},
        {with_register(0, std::nullopt, 0), "zero_register_length", "IR and boundary register lengths must be non-zero."},
        // A Cyclone V's 1485 cells behind a BOUNDARY_LENGTH of 10.
        {with_register(10, std::nullopt, 1484), "boundary_length_short",
         "The selected BSDL's BOUNDARY_LENGTH is shorter than its boundary cells: 10 bits, but cell 1484 needs 1485. Correct "
         "the BSDL before capturing."},
        {with_register(1484, std::nullopt, 1484), "boundary_length_short",
         "The selected BSDL's BOUNDARY_LENGTH is shorter than its boundary cells: 1484 bits, but cell 1484 needs 1485. Correct "
         "the BSDL before capturing."},
    };
    for (const auto& c : cases) {
        MainApp app = app_with({.connected = true}, c.device);
        const auto reply = app.agent().execute(command::StartCapture{}, {});
        EXPECT_EQ(reply, (agent::http::AgentReply{409, {{"ok", false}, {"error", c.error}, {"message", c.message}}})) << c.error;
        // The same text must reach the status JSON, the status line and the error log as well as
        // the reply, so a user at the window sees why the agent's start failed.
        EXPECT_EQ(app.agent().status_json()["last_jtag_error"], c.message);
        EXPECT_EQ(app.services().status_text(), c.message);
        EXPECT_TRUE(logged(app, activity::LogLevel::Error, c.message));
        EXPECT_FALSE(qv::test::adapters_state(app).idcode_check_job) << "nothing reached the cable";

        // A second app for the window's road. On the first one, the text left by the agent's
        // attempt could hide a start_scan() that reports nothing.
        MainApp window = app_with({.connected = true}, c.device);
        window.capture().start_scan(window.roads());
        EXPECT_EQ(qv::test::adapters_state(window).chain_result, std::optional<std::string>(c.message));
        EXPECT_FALSE(qv::test::adapters_state(window).idcode_check_job);
    }
    // The accepting side of the limit: 1485 bits hold cells 0 to 1484 exactly. Without this case,
    // a check that refused every register would pass the table above.
    MainApp fits = app_with({.connected = true}, with_register(1485, std::nullopt, 1484));
    // Past the register check, on to the cable, which this test has not linked.
    EXPECT_EQ(fits.agent().execute(command::StartCapture{}, {}).body["error"], "jtag_link_unavailable");
}

// With an empty device list there is nothing to shift: refused, and no placeholder device appears.
TEST(CaptureCommands, StartWithNoDeviceModelIsRefused) {
    MainApp app = app_with({.connected = true});
    // Cleared after app_with() has selected index 0, so the selection no longer has a device
    // behind it. The start must cope with that, and it answers with the same code as for a device
    // without SAMPLE.
    app.model().devices().clear();
    const auto reply = app.agent().execute(command::StartCapture{}, {});
    EXPECT_EQ(reply.status, 409);
    EXPECT_EQ(reply.body["error"], "sample_instruction_missing");
    EXPECT_TRUE(app.model().devices().empty());
}

// A cable scripted from its chain read to its capture: what the read returns, the link's
// verdict on that chain, and whether its capture starts (it then runs until stopped).
struct CableScript {
    // The default is a failed read, so a script that sets nothing cannot be mistaken for a chain
    // that answered.
    Result<backends::ChainScanReport, backends::ChainReadError> read = err(backends::ChainReadError(backends::ChainReadErrorKind::JobStopped));
    // Empty means the link accepts the chain. It is separate from the read, because a chain can be
    // read correctly and still be refused for capture.
    std::optional<backends::CaptureStartError> chain_refusal;
    // Empty means start_capture() launches its worker. When set, the failure comes at the last
    // step, after the chain has passed its checks.
    std::optional<backends::CaptureStartError> start_error;
};

// Stands in for a real link once a test attaches it to the adapters state. The script is fixed at
// construction and the methods only read it, so the chain read and the capture need no lock around
// it.
class ScriptedCable final : public backends::JtagBackend {
public:
    explicit ScriptedCable(CableScript script) : script_(std::move(script)) {}
    backends::BackendFamily family() const override { return backends::BackendFamily::FtdiMpsse; }
    const backends::AdapterDescriptor& adapter() const override { return kFtdiCable; }
    std::string connected_message() const override { return "Connected to the scripted cable."; }
    // Returns a copy of the scripted result at once and ignores the stop flags, so a stop during
    // the read shows up in how the result is judged, not in the read itself.
    backends::ChainReadResult read_chain(const platform::WorkerFlags&) override { return {script_.read, std::nullopt}; }
    std::optional<backends::CaptureStartError> capture_refusal(const backends::ChainScanReport*) const override {
        return script_.chain_refusal;
    }
    // Takes over the link passed as self and hands it on in both outcomes: back to the caller
    // inside the refusal, or into the worker that is launched. Dropping it on the refusal path
    // would lose the connection along with the failed start.
    backends::CaptureStart start_capture(backends::LinkPtr self, const backends::ScanSetup& setup,
                                         const backends::ChainScanReport*) override {
        if (script_.start_error) return backends::CaptureStart(err(backends::CaptureRefusal{*script_.start_error, std::move(self)}));
        backends::ScanSessionStart start = backends::open_scan_session(setup.scans_per_batch, setup.raw_buffer, 1, {});
        // The worker produces no samples. It sleeps in steps of one millisecond until its flag is
        // cleared, so the capture stays running for the assertions and ends soon after
        // stop_scan().
        return backends::launch_scan_worker(std::move(start.session), std::move(self), 0, [](int, const platform::WorkerFlags& flags) {
            while (flags.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }, "");
    }

private:
    CableScript script_;
};

// Numbers the devices from 1 and makes the last one the capture target: two IDCODEs get positions
// 1 and 2 and a target index of 1. The list must not be empty, because size() - 1 is unsigned and
// would wrap.
backends::ChainScanReport chain_of(std::vector<std::string> idcodes) {
    backends::ChainScanReport report;
    for (std::size_t i = 0; i < idcodes.size(); ++i) report.devices.push_back({idcodes[i], "TAP", i + 1, false});
    report.capture_target = idcodes.size() - 1;
    report.cable = "FTDI MPSSE";
    return report;
}

// A device Start Scan can capture: ready_device() with one observable input pin.
model::JtagDevice capturable_device() {
    model::JtagDevice device = ready_device();
    model::Pin pin;
    pin.id = pin.name = "A";
    pin.direction = model::PinDirection::Input;
    // The cell is what makes the pin observable. ready_device() without this pin is refused with
    // no_observable_pins in the table below.
    pin.bsr_cell = 0;
    pin.bsr_function = "input";
    device.pins = {pin};
    return device;
}

// Frames until the chain read has been judged and a waiting agent answered.
void run_frames_until_judged(MainApp& app) {
    // Waits on two things because the two roads differ: the window's start has only the IDCODE
    // check job, while the agent's also has a pending reply. The limit of 5000 frames, each at
    // least a millisecond long, turns a hang into a failed assertion in the caller.
    for (int frame = 0; frame < 5000 && (qv::test::adapters_state(app).idcode_check_job ||
                                         app.agent().state().pending_capture_start); ++frame) {
        // The chain result is judged before the reply is attempted, so a verdict reached in this
        // frame can be answered in the same frame.
        app.capture().handle_chain_scan_result(app.roads());
        app.agent().answer_capture_start();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Every refusal Start Scan makes, before or after its chain read, is the agent's answer too:
// capture/start, answered through the frame's hand-off, says 409 with the code and the text the
// window shows or logs for the same case, and 202 only for a capture that started.
TEST(CaptureCommands, StartAnswersWhatTheWindowsStartScanDecides) {
    // Wraps a script so that a row can pass either a cable or std::nullopt in the same column.
    const auto cable = [](CableScript script) { return std::optional<CableScript>(std::move(script)); };
    const auto read_ok = [](std::vector<std::string> idcodes) {
        CableScript script;
        script.read = chain_of(std::move(idcodes));
        return script;
    };
    // The scripted chain read for this device succeeds, so the refusal can only come from the
    // model's missing IDCODE.
    model::JtagDevice no_idcode = capturable_device();
    no_idcode.idcode.reset();
    model::JtagDevice no_pins = ready_device();
    CableScript read_fails;
    read_fails.read = err(backends::ChainReadError(backends::ChainReadErrorKind::ReadFailed, "FTDI IDCODE scan read failed: IO Timeout"));
    // Both IDCODEs are read without error and the link then refuses the chain. The reply carries
    // the application's own sentence for this case, not the "TAP 1 from the TDI end" text scripted
    // here.
    CableScript two_taps = read_ok({"4BA00477", "02D120DD"});
    two_taps.chain_refusal = backends::CaptureStartError(backends::CaptureStartErrorKind::TapWithoutIdcode, "TAP 1 from the TDI end has no IDCODE.");
    // Here the cable's text does pass through: "the worker could not start" is also the expected
    // message.
    CableScript start_fails = read_ok({"02D120DD"});
    start_fails.start_error = backends::CaptureStartError(backends::CaptureStartErrorKind::StartFailed, "the worker could not start");

    const struct {
        const char* what;
        std::optional<CableScript> cable;  // nothing: connected, but no link behind it
        model::JtagDevice device;
        int status;
        // Null in the 202 row, where the success branch never reads it.
        const char* error;
        const char* message;
    } cases[] = {
        {"no IDCODE register", cable(read_ok({"02D120DD"})), no_idcode, 409, "no_idcode_register",
         "BSDL DUT does not define a usable IDCODE_REGISTER; hardware scan is blocked."},
        {"no link", std::nullopt, capturable_device(), 409, "jtag_link_unavailable", "The connected FTDI adapter has no active MPSSE clock."},
        {"chain read fails", cable(read_fails), capturable_device(), 409, "chain_read_failed", "FTDI IDCODE scan read failed: IO Timeout"},
        {"another IDCODE", cable(read_ok({"0ABCD0DD"})), capturable_device(), 409, "idcode_mismatch",
         "BSDL/device ID mismatch: expected 0x02D120DD with mask 0xFFFFFFFF, hardware returned 0x0ABCD0DD. Start Scan was blocked."},
        {"a TAP whose IR length cannot be named", cable(two_taps), capturable_device(), 409, "tap_without_idcode",
         "A TAP of the chain has no IDCODE, so its instruction-register length cannot be named through this cable. Start Scan blocked"},
        {"no observable pin", cable(read_ok({"02D120DD"})), no_pins, 409, "no_observable_pins",
         "No visible waveform pin has an observable boundary-scan cell."},
        {"the capture does not start", cable(start_fails), capturable_device(), 409, "capture_start_failed", "the worker could not start"},
        {"the capture starts", cable(read_ok({"02D120DD"})), capturable_device(), 202, nullptr,
         "IDCODE verification and boundary-scan capture started."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Window and agent each get a fresh app built from the same row, so neither can inherit a
        // status text, a log entry or a running scan from the other.
        const auto set_up = [&] {
            // No connection is arranged here. The next two lines supply it, either with a scripted
            // link or with the adapter's descriptor alone.
            MainApp app = app_with({}, c.device);
            if (c.cable) qv::test::adapters_state(app).attach(std::make_unique<ScriptedCable>(*c.cable));
            else qv::test::adapters_state(app).connected_adapter = kFtdiCable;
            return app;
        };
        // The window: Start Scan, then the frames that judge its chain read.
        MainApp window = set_up();
        window.capture().start_scan(window.roads());
        run_frames_until_judged(window);
        EXPECT_EQ(qv::test::capture_state(window).scan_running, c.status == 202);
        // The window shows some refusals in its status line and logs others as errors, so either
        // place is accepted as long as the text is the same.
        if (c.status == 409)
            EXPECT_TRUE(window.services().status_text() == c.message || logged(window, activity::LogLevel::Error, c.message))
                << window.services().status_text();

        // The agent, through the frame's hand-off as a connection's request arrives.
        MainApp app = set_up();
        // The reply cannot be returned directly, because the chain read outlasts the request. The
        // sender goes with the command and the test keeps the receiving end.
        auto [sender, answer] = platform::make_oneshot<agent::http::AgentReply>();
        ASSERT_TRUE(app.agent().frame_executor()->answer_later(command::StartCapture{}, sender, platform::monotonic_now() + agent::ENVELOPE_DEADLINE));
        run_frames_until_judged(app);
        // Does not block, so a reply that was never sent fails the next assertion instead of
        // hanging the test.
        auto reply = answer.try_recv();
        ASSERT_TRUE(reply.has_value()) << "answered once the chain read was judged";
        if (c.status == 409) {
            EXPECT_EQ(*reply, (agent::http::AgentReply{409, {{"ok", false}, {"error", c.error}, {"message", c.message}}}));
        } else {
            EXPECT_EQ(*reply, (agent::http::AgentReply{202, {{"message", c.message}, {"ok", true}, {"operation", "start_capture"}}}));
        }
        EXPECT_EQ(qv::test::capture_state(app).scan_running, c.status == 202);
        EXPECT_EQ(app.agent().status_json()["operations"]["capture_running"], c.status == 202);
        // The scripted worker runs until it is told to stop, so both apps must end their capture
        // before they are destroyed.
        if (c.status == 202) {
            app.capture().stop_scan(app.model().selected_device(), "stop", "stop");
            window.capture().stop_scan(window.model().selected_device(), "stop", "stop");
        }
    }
}

// A stop while the chain read runs means the capture never starts: the start hears so.
TEST(CaptureCommands, AStartStoppedBeforeItsChainReadEndsIsRefused) {
    CableScript script;
    // A good read of the expected IDCODE. Left alone, this start would succeed, so the refusal
    // below can only come from the stop.
    script.read = chain_of({"02D120DD"});
    MainApp app = app_with({}, capturable_device());
    qv::test::adapters_state(app).attach(std::make_unique<ScriptedCable>(script));
    auto [sender, answer] = platform::make_oneshot<agent::http::AgentReply>();
    ASSERT_TRUE(app.agent().frame_executor()->answer_later(command::StartCapture{}, sender, platform::monotonic_now() + agent::ENVELOPE_DEADLINE));
    ASSERT_TRUE(app.agent().state().pending_capture_start) << "the reply waits for the chain read";
    // Accepted with 200 although the chain is not judged yet: a start still being checked counts
    // as something to stop. The result is handled only in the frames below, so the stop comes
    // first however quickly the scripted read finishes.
    EXPECT_EQ(app.agent().execute(command::StopCapture{}, {}).status, 200);
    run_frames_until_judged(app);
    auto reply = answer.try_recv();
    ASSERT_TRUE(reply.has_value());
    // The waiting start receives the stop's own text as its message, under a code that tells a
    // cancelled start from a failed one.
    EXPECT_EQ(*reply, (agent::http::AgentReply{409,
                                              {{"ok", false}, {"error", "capture_start_cancelled"}, {"message", "Boundary scan stopped by Agent Bridge."}}}));
    EXPECT_FALSE(qv::test::capture_state(app).scan_running);
}

TEST(CaptureCommands, StopNeedsARunningCapture) {
    // An active backend without the capture flag is not a capture, so there is nothing to stop and
    // the backend must be left alone.
    MainApp idle = app_with({.connected = true, .backend = true});
    const Snapshot before = snapshot(idle);
    EXPECT_EQ(idle.agent().execute(command::StopCapture{}, {}),
              (agent::http::AgentReply{409, {{"ok", false}, {"error", "capture_not_running"}, {"message", "Boundary-scan capture is not running."}}}));
    EXPECT_EQ(snapshot(idle), before);
    release(idle);

    MainApp running = app_with({.connected = true, .capture = true});
    const auto reply = running.agent().execute(command::StopCapture{}, {});
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body["message"], "Boundary-scan capture stopped.");
    EXPECT_EQ(reply.body["ok"], true);
    EXPECT_EQ(reply.body["status"]["operations"]["capture_running"], false);
    // The status inside the reply equals one taken afterwards, so it was built after the stop took
    // effect and the agent need not poll again.
    EXPECT_EQ(reply.body["status"], running.agent().status_json());
    EXPECT_FALSE(qv::test::capture_state(running).scan_running);
}

TEST(CaptureCommands, ConfigureWaitsForTheBackendAndReportsThePreviousInterval) {
    // Only the backend is set, yet the code is capture_running: it is the backend that blocks a
    // change of interval.
    MainApp busy = app_with({.backend = true});
    const Snapshot before = snapshot(busy);
    EXPECT_EQ(busy.agent().execute(command::ConfigureCapture{500}, {}),
              (agent::http::AgentReply{
                  409, {{"ok", false}, {"error", "capture_running"}, {"message", "Stop the capture before changing the sample interval."}}}));
    EXPECT_EQ(snapshot(busy), before);
    release(busy);

    // A capture flag without a backend (the IDCODE check still runs) does not hold the setting.
    MainApp app = app_with({.capture = true, .chain_job = true});
    app.capture().settings().sample_interval_us = 1000;
    // JSON has no NaN. A rate that was never measured must reach the agent as null, which the body
    // comparison below requires.
    qv::test::capture_state(app).capture_counters.scans_per_second = std::numeric_limits<double>::quiet_NaN();
    const auto reply = app.agent().execute(command::ConfigureCapture{500}, {});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, (nlohmann::json{{"last_scans_per_second", nullptr},
                                          {"ok", true},
                                          {"previous_sample_interval_us", 1000},
                                          {"sample_interval_us", 500}}));
    // Searching backwards from position 1 finds the key only if it directly follows the opening
    // brace, so this checks that it is written first.
    EXPECT_EQ(reply.body.dump().rfind("\"last_scans_per_second\"", 1), 1u);
    EXPECT_EQ(app.capture().settings().sample_interval_us, 500u);
    EXPECT_TRUE(logged(app, activity::LogLevel::Info, "Agent set the sample interval to 500 us (was 1000 us)."));

    // A finite rate passes through unchanged. 812.5 is exact in binary, so comparing for equality
    // is sound.
    qv::test::capture_state(app).capture_counters.scans_per_second = 812.5;
    EXPECT_EQ(app.agent().execute(command::ConfigureCapture{10}, {}).body["last_scans_per_second"], 812.5);
    release(app);
}

TEST(CaptureCommands, WaveformViewChangesOnlyWhatIsGiven) {
    const struct {
        std::optional<bool> input, output;
        bool expected_input, expected_output;
    } cases[] = {
        {std::nullopt, false, true, false},
        {std::nullopt, std::nullopt, true, true},
        {false, true, false, true},
        {false, false, false, false},
    };
    for (const auto& c : cases) {
        MainApp app = app_with({});
        // Both traces start visible, so an omitted value must leave true in place and an explicit
        // false shows as a change. With nothing for input and false for output, the result is true
        // and false.
        app.capture().waveform().view().show_input_trace = true;
        app.capture().waveform().view().show_output_trace = true;
        // Changing the view adds no log entry, unlike changing the sample interval, which is
        // logged.
        const std::size_t logged_before = app.services().activity().activity_log.entries.size();
        const auto reply = app.agent().execute(command::WaveformView{c.input, c.output}, {});
        EXPECT_EQ(reply, (agent::http::AgentReply{200,
                                                  {{"ok", true},
                                                   {"show_input_traces", c.expected_input},
                                                   {"show_output_traces", c.expected_output}}}));
        // The view is checked as well as the reply, because a handler could echo the right values
        // without applying them.
        EXPECT_EQ(app.capture().waveform().view().show_input_trace, c.expected_input);
        EXPECT_EQ(app.capture().waveform().view().show_output_trace, c.expected_output);
        EXPECT_EQ(app.services().activity().activity_log.entries.size(), logged_before);
    }
}

}  // namespace
