// The capture flow of the main window driven headlessly, frame phase by frame phase: the
// start checks, the chain result that starts a capture, the intake with its endings, the
// stop, the cable watch and the save/load round trip.
#include "app/main_app.h"
#include "app/recording/recording_controller.h"
#include "support/controller_state.h"

#include "backends/scan_session.h"
#include "capture/software_trigger.h"
#include "model/performance_fixture.h"
#include "support/cable_holders.h"
#include "support/hostile_recordings.h"
#include "support/test_files.h"
#include "waveform/trigger_controls.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/wait_until.h"
#include "support/waveform_history_probe.h"

#include <stdexcept>
#include <thread>

using namespace qv;
using namespace qv::app;
using namespace std::chrono_literals;

namespace {

// What the test sees of, and decides about, the capture its link starts: the test plays the
// worker through the session's senders and its flags.
struct ScriptedCapture {
    std::optional<backends::ScanSetup> setup;
    std::optional<std::string> cable;
    std::optional<backends::ScanBatchSender> batches;
    std::optional<platform::Sender<std::string>> errors;
    std::optional<platform::WorkerFlags> flags;
    // Read by the worker only after its loop has ended, so a test has to set it before it stops
    // the capture.
    bool worker_dies_at_stop = false;
};

// The session builds this text from the `worker_name` that `start_capture()` below gives it. The
// two must be changed together. The text of the thrown exception, "lost the cable", is not part of
// it.
constexpr const char* kWorkerDied = "Scripted JTAG worker terminated unexpectedly";

// A connected USB-Blaster whose capture worker only waits for its end.
class ScriptedLink final : public backends::JtagBackend {
public:
    explicit ScriptedLink(std::shared_ptr<ScriptedCapture> script) : script_(std::move(script)) {}

    backends::BackendFamily family() const override { return backends::BackendFamily::Quartus; }
    const backends::AdapterDescriptor& adapter() const override { return adapter_; }
    std::string connected_message() const override { return "Connected to the scripted cable."; }
    // Gives back an empty result at once: no report and no error text. Tests that need a real
    // report bypass this call with `deliver_chain()`. Only a test that calls
    // `check_physical_idcode()` gets here, on the read's own worker.
    backends::ChainReadResult read_chain(const platform::WorkerFlags&) override { return {}; }

    // Opens a real scan session and leaves copies of its senders and flags in the shared script,
    // so that the test can feed scans, report an error or end the worker from its own thread. A
    // null `chain` leaves `cable` empty.
    backends::CaptureStart start_capture(backends::LinkPtr self, const backends::ScanSetup& setup,
                                         const backends::ChainScanReport* chain) override {
        backends::CaptureDescription description;
        description.timestamp_source = "usb-blaster-quartus-microseconds";
        description.status_template = "Scanning {count} observable pins through persistent Quartus JTAG";
        description.worker_name = "Scripted JTAG worker";
        backends::ScanSessionStart start =
            backends::open_scan_session(setup.scans_per_batch, setup.raw_buffer, 4, std::move(description));
        script_->setup = setup;
        script_->cable = chain ? chain->cable : std::nullopt;
        script_->batches.emplace(start.batches);
        script_->errors.emplace(start.errors);
        // The senders and the flags have to be taken here, because the session is moved into the
        // worker on the next statement.
        script_->flags = start.session.worker.flags();
        return backends::launch_scan_worker(std::move(start.session), std::move(self), script_,
                                            [](std::shared_ptr<ScriptedCapture> script, const platform::WorkerFlags& flags) {
                                                while (flags.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                                // Thrown only after the loop, so the failure shows
                                                // up while the stop is collecting the worker and not
                                                // in the middle of a capture.
                                                if (script->worker_dies_at_stop) throw std::runtime_error("lost the cable");
                                            },
                                            "");
    }

private:
    backends::AdapterDescriptor adapter_{"USB-Blaster", std::nullopt, 0x09FB, 0x6001, 1, 2, backends::AdapterKind::UsbBlaster};
    std::shared_ptr<ScriptedCapture> script_;
};

// The bit position a pin is decoded from is `cell`, not its place in the device's pin list. In
// `test_device()` the two happen to be equal.
model::Pin pin(std::string name, model::PinDirection dir, std::uint32_t cell, const char* function) {
    model::Pin p;
    p.name = std::move(name);
    p.direction = dir;
    p.bsr_cell = cell;
    p.bsr_function = function;
    return p;
}

// IR 4 bits, SAMPLE 0101; boundary register 8 cells: A on cell 0, B on cell 1, C on cell 2.
model::JtagDevice test_device() {
    model::JtagDevice d;
    d.id = "dut";
    d.name = "DUT";
    d.ir_length = 4;
    d.bsr_length = 8;
    d.idcode = "0x0ABCD0DD";
    // The opcode text and the number must agree: 0101 is 5. One of the refusal cases sets the
    // number to 6 to break exactly this.
    d.sample_instruction = model::JtagInstruction{"SAMPLE", "0101", 5};
    d.pins = {pin("A", model::PinDirection::Input, 0, "input"), pin("B", model::PinDirection::Input, 1, "input"),
              pin("C", model::PinDirection::Bidir, 2, "bidir")};
    return d;
}

// A chain of one device that is also the capture target. The IDCODE is written without the 0x
// prefix the model uses, and "0ABCD0DD" still has to match the model's "0x0ABCD0DD".
backends::ChainScanReport chain(std::string idcode) {
    backends::ChainScanReport r;
    r.devices.push_back(backends::ChainDevice{std::move(idcode), "DUT", 1, false});
    r.capture_target = 0;
    r.cable = "USB-Blaster [1-1]";
    return r;
}

// One byte holds the whole 8-cell boundary register, with bit n as cell n. So 0b011 reads as A
// high, B high, C low, and 0b100 raises C alone. Both time fields get the same value.
backends::ScanRecord scan(std::uint64_t time_us, std::uint8_t bits) { return backends::ScanRecord{{bits}, time_us, time_us}; }

// Needs the exact level and the whole message, not a part of it. Entries stay in the log, so a
// test that loops over cases has to clear it or an earlier entry can satisfy a later check.
bool logged(const MainApp& app, qv::activity::LogLevel level, const std::string& text) {
    for (const auto& e : app.services().activity().activity_log.entries)
        if (e.level == level && e.message == text) return true;
    return false;
}

class CaptureFlow : public ::testing::Test {
protected:
    // The sample interval of 100 us decides which scans the tests expect to be retained: a scan
    // that comes less than 100 us after the last retained one is counted as received but not
    // stored.
    CaptureFlow() : app(MainApp::create(StartupInputs{})) {
        app.model().devices() = {test_device()};
        app.capture().settings().sample_interval_us = 100;
        connect();
    }

    // Every link attached here shares the same script, so `script` describes the latest capture
    // even after a reconnect.
    void connect() { qv::test::adapters_state(app).attach(std::make_unique<ScriptedLink>(script)); }

    // The chain read that Start Scan waits for arrives with this report (the link stayed home).
    void deliver_chain(backends::ChainScanReport report) {
        // The sender goes out of scope when this function returns, but the one message is already
        // queued in the channel and is still there when the frame takes it. The null link in it
        // says that no link travelled with the read.
        auto [tx, rx] = platform::make_bounded_channel<backends::ChainReadMessage>(1);
        tx.try_send(backends::ChainReadMessage{backends::ChainReadResult{std::move(report), std::nullopt}, nullptr});
        qv::test::adapters_state(app).idcode_check_job.emplace(std::move(rx), test::lease_for(app, backends::CableHolder::ChainRead));
    }

    // Goes straight to the second half of Start Scan: it records that a scan is wanted, delivers a
    // matching chain and lets the frame handle it. Without the flag a chain result is only shown
    // and starts nothing. The assertion leaves just this helper when it fails, so the calling test
    // would run on.
    void start_capture() {
        qv::test::adapters_state(app).scan_after_idcode_check = true;
        deliver_chain(chain("0ABCD0DD"));
        app.capture().handle_chain_scan_result(app.roads());
        ASSERT_TRUE(qv::test::capture_state(app).scan_session) << app.services().status_text();
    }

    // `received` is the running total that travels with each batch, so it is raised before the
    // batch is sent. It goes on counting over several captures of one test. The batch is only
    // queued here; a later poll or the stop takes it in.
    void send(std::vector<backends::ScanRecord> scans) {
        received += scans.size();
        const std::uint64_t dropped = backends::send_scan_batch(*script->batches, std::move(scans), received, 0,
                                                      std::chrono::steady_clock::now(), 1'000'000, 100);
        ASSERT_EQ(dropped, 0u);
    }

    // Unpacks the stored levels to one byte per pin, in pin order, so that they can be compared
    // with plain lists such as {1, 1, 0}.
    std::vector<std::vector<std::uint8_t>> retained_levels() {
        std::vector<std::vector<std::uint8_t>> out;
        for (const auto& s : app.capture().waveform().history().memory_samples()) out.push_back(model::to_byte_vector(s.levels));
        return out;
    }

    std::shared_ptr<ScriptedCapture> script = std::make_shared<ScriptedCapture>();
    MainApp app;
    std::uint64_t received = 0;
};

TEST_F(CaptureFlow, StartScanRefusalsLeaveNoSession) {
    struct Case {
        std::function<void(MainApp&)> arrange;
        std::string status;
    } cases[] = {
        {[](MainApp& a) { a.model().devices()[0].sample_instruction.reset(); },
         "This device has no SAMPLE instruction. Import its BSDL before capturing."},
        {[](MainApp& a) { a.model().devices()[0].sample_instruction->value = 6; },
         "This device's SAMPLE opcode and value disagree. Import its BSDL again before capturing."},
        {[](MainApp& a) { a.model().devices()[0].idcode.reset(); }, "BSDL/device ID check failed; Start Scan blocked"},
        {[](MainApp& a) { test::hold_cable(a, backends::CableHolder::CpuPackageJob); }, "CPU validation is using the JTAG adapter."},
        {[](MainApp& a) { test::hold_cable(a, backends::CableHolder::ChainRead); },
         "Wait for the current JTAG or waveform file operation to finish."},
    };
    // Each round restores the device and frees the cable first, so a case is refused for its own
    // reason and not for what the case before it left behind.
    for (auto& c : cases) {
        app.model().devices() = {test_device()};
        test::free_cable(app);
        c.arrange(app);
        app.capture().start_scan(app.roads());
        EXPECT_EQ(app.services().status_text(), c.status);
        EXPECT_FALSE(qv::test::capture_state(app).scan_session);
        // If a refused start left this flag set, the next ordinary chain read would start a
        // capture nobody asked for.
        EXPECT_FALSE(qv::test::adapters_state(app).scan_after_idcode_check);
    }
    // The last case left a chain read standing, and it would refuse the next Start Scan too. With
    // it gone, the start gets as far as the question about the unreviewed SAMPLE instruction,
    // which comes before the chain is read.
    qv::test::adapters_state(app).idcode_check_job.reset();
    app.model().devices() = {test_device()};
    app.model().devices()[0].sample_needs_review = true;
    app.capture().start_scan(app.roads());
    EXPECT_TRUE(app.capture().scan_review_prompt());
    EXPECT_FALSE(qv::test::adapters_state(app).idcode_check_job);
}

// Before any BSDL the window holds its start-up placeholder, which has a SAMPLE instruction but no
// IDCODE register: Start Scan refuses without reading the chain again, and keeps the chain read,
// the cable and the waveform of an earlier capture.
TEST_F(CaptureFlow, StartScanOnThePlaceholderModelKeepsTheChainTheCableAndTheWaveform) {
    start_capture();
    send({scan(1000, 0b001), scan(1100, 0b011)});
    // No frame has polled the session yet, so both scans are still queued here. It is the stop
    // that takes them in, and the next line relies on that.
    app.capture().start_scan(app.roads());  // Stop
    ASSERT_EQ(retained_levels().size(), 2u);
    app.model().devices() = {model::build_performance_fixture()};
    const std::string placeholder = app.model().selected_device().name;

    app.capture().start_scan(app.roads());
    // The short refusal goes to the status line, while this longer text goes to the JTAG result
    // and the log.
    const std::string detail = "BSDL " + placeholder + " does not define a usable IDCODE_REGISTER; hardware scan is blocked.";
    EXPECT_EQ(app.services().status_text(), "BSDL/device ID check failed; Start Scan blocked");
    EXPECT_EQ(qv::test::adapters_state(app).chain_result, detail);
    EXPECT_TRUE(logged(app, qv::activity::LogLevel::Error, detail));
    EXPECT_FALSE(qv::test::adapters_state(app).idcode_check_job);
    EXPECT_FALSE(qv::test::adapters_state(app).scan_after_idcode_check);
    EXPECT_FALSE(qv::test::capture_state(app).scan_session);
    ASSERT_TRUE(qv::test::adapters_state(app).chain_report);
    EXPECT_EQ(qv::test::adapters_state(app).chain_report->devices.at(0).idcode, "0ABCD0DD");
    EXPECT_TRUE(qv::test::adapters_state(app).link);
    EXPECT_EQ(app.model().devices().size(), 1u);
    EXPECT_EQ(app.model().selected_device().name, placeholder);
    EXPECT_EQ(retained_levels().size(), 2u);
    // Still one segment: the refused start did not open a new one behind the earlier capture.
    EXPECT_EQ(app.capture().waveform().history().segments().size(), 1u);
}

TEST_F(CaptureFlow, ChainResultStartsOnlyOnAMatchingIdcodeAndASafeOpcode) {
    qv::test::adapters_state(app).scan_after_idcode_check = true;
    // Differs from the model's IDCODE in the last digit only (DF against DD), which is enough to
    // block the start.
    deliver_chain(chain("0ABCD0DF"));
    app.capture().handle_chain_scan_result(app.roads());
    EXPECT_FALSE(qv::test::capture_state(app).scan_session);
    EXPECT_EQ(app.services().status_text(), "BSDL/device ID mismatch; Start Scan blocked");
    // The script is filled in by the link's `start_capture()`, so an empty setup proves that the
    // link was never asked to capture.
    EXPECT_FALSE(script->setup);

    // An opcode shorter than the instruction register is never shifted.
    app.model().devices()[0].sample_instruction = model::JtagInstruction{"SAMPLE", "101", 5};
    qv::test::adapters_state(app).scan_after_idcode_check = true;
    deliver_chain(chain("0ABCD0DD"));
    app.capture().handle_chain_scan_result(app.roads());
    EXPECT_FALSE(qv::test::capture_state(app).scan_session);
    EXPECT_FALSE(script->setup);

    // A worker that vanished without a message is a failure, not a hang.
    app.model().devices() = {test_device()};
    qv::test::adapters_state(app).scan_after_idcode_check = true;
    // Puts a chain read in place whose worker will never send a message. Handling the result has
    // to notice the closed channel, drop the job and release the cable.
    test::hold_cable(app, backends::CableHolder::ChainRead);
    app.capture().handle_chain_scan_result(app.roads());
    EXPECT_FALSE(qv::test::adapters_state(app).idcode_check_job);
    EXPECT_EQ(app.services().status_text(), "JTAG failed: JTAG chain scan worker stopped unexpectedly.");
    EXPECT_EQ(qv::test::adapters_state(app).cable_lease.holder(), std::nullopt) << "the vanished read gave the cable back";

    // After three failed attempts a normal start must still work. The cable lease passes from the
    // chain read to the capture within the same call.
    start_capture();
    EXPECT_EQ(qv::test::adapters_state(app).cable_lease.holder(), backends::CableHolder::Capture);
    EXPECT_TRUE(qv::test::capture_state(app).scan_running);
    EXPECT_EQ(app.services().status_text(), "Scanning 3 observable pins through persistent Quartus JTAG");
    EXPECT_EQ(script->cable, "USB-Blaster [1-1]");
    // The four opcode bits 0101 are packed into one byte, 0x05.
    EXPECT_EQ(script->setup->ir_bytes, (std::vector<std::uint8_t>{0x05}));
    EXPECT_EQ(qv::test::capture_state(app).acquisition.outcome, qv::model::AcquisitionOutcome::Running);
    EXPECT_EQ(app.capture().waveform().source(), "usb-blaster-quartus-microseconds");
}

// The chain read holds the cable on its worker until the frame takes its result: meanwhile Start
// Scan and a second read wait.
TEST_F(CaptureFlow, AChainReadHoldsTheCableUntilItsResultIsTaken) {
    // Runs the link's own `read_chain()` on a worker, and the link goes along with it. The scan
    // flag is not set on this path, so the result will not start a capture.
    app.capture().check_physical_idcode(app.roads());
    ASSERT_TRUE(qv::test::adapters_state(app).idcode_check_job);
    EXPECT_EQ(qv::test::adapters_state(app).cable_lease.holder(), backends::CableHolder::ChainRead);
    app.capture().start_scan(app.roads());
    EXPECT_EQ(app.services().status_text(), "Wait for the current JTAG or waveform file operation to finish.");
    EXPECT_FALSE(qv::test::adapters_state(app).scan_after_idcode_check);
    // The result is only taken when a frame asks for it, so the wait has to call the handler on
    // each try. The job disappears in the same call that returns the link and the lease.
    ASSERT_TRUE(test::wait_until([&] {
        app.capture().handle_chain_scan_result(app.roads());
        return !qv::test::adapters_state(app).idcode_check_job;
    }));
    EXPECT_EQ(qv::test::adapters_state(app).cable_lease.holder(), std::nullopt);
    EXPECT_TRUE(qv::test::adapters_state(app).link) << "the link came home with the result";
}

TEST_F(CaptureFlow, IntakeDecodesRetainsAndStopKeepsQueuedScans) {
    start_capture();
    // Traced with the 100 us interval: 1000 is stored, 1050 comes only 50 us later and is skipped,
    // 1100 is stored. Three scans are received and two samples retained, and the second one sits
    // at 1100 - 1000 = 100 us.
    send({scan(1000, 0b001), scan(1050, 0b010), scan(1100, 0b011)});
    app.capture().poll_scan_session(app.roads());
    EXPECT_EQ(retained_levels(), (std::vector<std::vector<std::uint8_t>>{{1, 0, 0}, {1, 1, 0}}));
    EXPECT_EQ(app.capture().waveform().history().memory_samples()[1].time_us, 100u);  // on the segment's own timeline
    EXPECT_EQ(qv::test::capture_state(app).capture_receive.scans_received, 3u);
    EXPECT_EQ(app.model().devices()[0].pins[1].value, model::LogicState::High);

    // These two are sent without a poll, so they are still queued when the stop comes. The stop
    // takes both in, but stores only 1200, as 1210 is 10 us later. That makes three samples, with
    // the end at 1200 - 1000 = 200 us.
    send({scan(1200, 0b100), scan(1210, 0b100)});
    app.capture().start_scan(app.roads());  // toggles the capture off
    EXPECT_FALSE(qv::test::capture_state(app).scan_session);
    EXPECT_FALSE(qv::test::capture_state(app).scan_running);
    EXPECT_EQ(qv::test::adapters_state(app).cable_lease.holder(), std::nullopt);
    EXPECT_TRUE(logged(app, qv::activity::LogLevel::Info, "Kept 2 queued scans received after the last frame."));
    EXPECT_TRUE(logged(app, qv::activity::LogLevel::Warning, "Boundary scan stopped."));
    EXPECT_EQ(app.services().status_text(), "Boundary scan stopped.");
    EXPECT_EQ(retained_levels().size(), 3u);
    EXPECT_EQ(qv::test::capture_state(app).acquisition.outcome, qv::model::AcquisitionOutcome::Completed);
    EXPECT_EQ(qv::test::capture_state(app).acquisition.completed_end_us, 200u);
}

TEST_F(CaptureFlow, OneFrameTakesAboutEightThousandScans) {
    // Both settings have to be in place before `start_capture()`, because the session is opened
    // with the sizes it gets there. The capacity leaves room for all 10,000 scans to wait in the
    // queue; `send()` checks that none is dropped.
    app.capture().settings().scan_buffer_capacity = 1'000'000;
    app.capture().settings().scan_batch_size = 100;
    start_capture();
    for (int b = 0; b < 100; ++b) {
        std::vector<backends::ScanRecord> scans;
        for (int i = 0; i < 100; ++i) scans.push_back(scan(static_cast<std::uint64_t>(b * 100 + i) * 1000, 0));
        send(std::move(scans));
    }
    app.capture().poll_scan_session(app.roads());
    // Of the 100 batches of 100 scans, one frame takes 82 and leaves 18 for later frames. The
    // limit keeps a large backlog from holding up a single frame.
    EXPECT_EQ(qv::test::capture_state(app).capture_receive.scans_received, 8200u);
    EXPECT_EQ(qv::test::capture_state(app).capture_counters.buffered_samples, 1800u);
    app.capture().stop_scan(app.model().selected_device(), "x", "x");
}

// Which ending wins when several arrive in one frame.
TEST_F(CaptureFlow, EndingsTakePrecedenceInOrder) {
    struct Case {
        const char* name;
        bool store_request, fault, trigger, worker_gone;
        const char* interruption;  // nullptr: the capture ends cleanly
        bool connection_closed;
        const char* status;
    } cases[] = {
        {"store beats fault", true, true, true, true, "cache failed", true, "cache failed"},
        {"fault beats trigger", false, true, true, true, "tool died", true, "tool died"},
        {"trigger beats worker end", false, false, true, true, nullptr, false,
         "Rising trigger captured on B at 100 us. Boundary scan stopped with the waveform preserved."},
        {"worker end", false, false, false, true, "Boundary scan worker stopped unexpectedly.", false,
         "Boundary scan worker stopped."},
    };
    app.capture().waveform().history().keep_previous_scans(false);  // every capture starts at time 0
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases with a tool error close the connection, so each round attaches a new link. The
        // chain report and result are cleared as well, or "tool died" from one case could satisfy
        // the next.
        connect();
        qv::test::adapters_state(app).chain_report.reset();
        qv::test::adapters_state(app).chain_result.reset();
        app.capture().waveform().view().trigger = capture::SoftwareTrigger{};
        if (c.trigger) {
            // The signal is an index into the device's pins, so 1 is B. The scan at 0 has B low
            // and the one at 100 has it high, which gives the armed trigger its rising edge at 100
            // us.
            app.capture().waveform().view().trigger.signal = 1;
            app.capture().waveform().view().trigger.state = capture::TriggerState::Armed;
        }
        start_capture();
        send({scan(0, 0b000), scan(100, 0b010)});
        // Writes the failure straight into the history, as if the store had reported it, without
        // having to break a real cache.
        if (c.store_request) capture::WaveformHistoryProbe::failure(app.capture().waveform().history()) = "cache failed";
        if (c.fault) script->errors->try_send("tool died");
        // Clears the flag the worker's own loop watches, so the worker ends although nobody asked
        // for a stop.
        if (c.worker_gone) script->flags->running->store(false);
        app.capture().poll_scan_session(app.roads());

        EXPECT_FALSE(qv::test::capture_state(app).scan_session);
        EXPECT_EQ(qv::test::adapters_state(app).cable_lease.holder(), std::nullopt) << "every ending gives the cable back";
        EXPECT_EQ(app.services().status_text(), c.status);
        EXPECT_EQ(qv::test::capture_state(app).acquisition.outcome, c.interruption ? qv::model::AcquisitionOutcome::Interrupted : qv::model::AcquisitionOutcome::Completed);
        if (c.interruption) {
            EXPECT_EQ(qv::test::capture_state(app).acquisition.failure, c.interruption);
        }
        // The connection follows the tool error, not the winning ending: in the first case the
        // status line shows the store's message, yet the link is closed because the tool died too.
        EXPECT_EQ(!qv::test::adapters_state(app).connected_adapter, c.connection_closed);
        EXPECT_EQ(app.capture().waveform().history().memory_samples().size() >= 2, true);  // the waveform is kept
        if (c.fault) {
            // Never lost, even when the store's request won the frame.
            EXPECT_EQ(qv::test::adapters_state(app).chain_result, "tool died");
            EXPECT_TRUE(logged(app, qv::activity::LogLevel::Error, "Capture interrupted; waveform preserved. Reconnect and re-read IDCODE. tool died"));
        }
        // The trigger is armed in the first two cases as well, but there a stronger ending wins,
        // so its state is checked only where it decides the outcome.
        if (c.trigger && !c.fault && !c.store_request) {
            EXPECT_EQ(app.capture().waveform().view().trigger.state, capture::TriggerState::Triggered);
            EXPECT_EQ(app.capture().waveform().view().trigger.fired_time_us, 100u);
        }
        app.services().activity().activity_log.entries.clear();
    }
}

TEST_F(CaptureFlow, ModelChangeAndWorkerFailureAtStopMarkTheCaptureInterrupted) {
    start_capture();
    send({scan(0, 1)});
    app.capture().poll_scan_session(app.roads());
    send({scan(500, 1)});
    // Even a new display name counts as a change of the model during a capture. The scan at 500 is
    // already queued by then and must not be decoded, so only the sample from time 0 remains.
    app.model().devices()[0].pins[0].custom_name = "renamed";
    app.capture().poll_scan_session(app.roads());
    EXPECT_FALSE(qv::test::capture_state(app).scan_session);
    EXPECT_EQ(qv::test::capture_state(app).acquisition.outcome, qv::model::AcquisitionOutcome::Interrupted);
    EXPECT_EQ(app.capture().waveform().history().memory_samples().size(), 1u);  // nothing read under the new model

    // Only the model is restored. The link is still attached, because a model change ends the
    // capture but not the connection.
    app.model().devices() = {test_device()};
    start_capture();
    script->worker_dies_at_stop = true;
    // The requested text describes a clean stop, but the worker fails while it is being stopped.
    // The failure then becomes the capture's outcome and is added to the status text after a "| ".
    app.capture().stop_scan(app.model().selected_device(), "Boundary scan stopped.", "Boundary scan stopped.");
    EXPECT_EQ(qv::test::capture_state(app).acquisition.failure, kWorkerDied);
    EXPECT_EQ(qv::test::adapters_state(app).cable_lease.holder(), std::nullopt) << "a failed stop gives the cable back too";
    EXPECT_TRUE(logged(app, qv::activity::LogLevel::Error, kWorkerDied));
    EXPECT_NE(app.services().status_text(), "Boundary scan stopped.");
    ASSERT_TRUE(qv::test::capture_state(app).stop_status.text);
    EXPECT_NE(qv::test::capture_state(app).stop_status.text->find(std::string("| ") + kWorkerDied), std::string::npos);
}

class CableWatchTest : public CaptureFlow {
protected:
    CableWatchTest() {
        // Replaces the real USB check with answers handed out one by one from the front of the
        // list. It runs on the probe's own thread, hence the lock. With no answers left it sends
        // nothing, and the channel closes without a message.
        qv::test::adapters_state(app).presence_probe = [this](backends::AdapterDescriptor, platform::Sender<backends::AdapterPresence> tx) {
            std::lock_guard lock(mutex);
            if (!answers.empty()) {
                tx.try_send(answers.front());
                answers.erase(answers.begin());
            }
        };
    }
    // One probe answered: start it, wait for its thread, take the answer.
    void probe_round() {
        // Makes the next probe due at once instead of after the usual pause.
        qv::test::adapters_state(app).cable_watch.next_probe_at.reset();
        app.capture().poll_frame(app.roads());  // starts a probe (or takes a pending answer)
        (void)qv::test::wait_until([&] {
            // The round is over when the probe is gone, or when the removal has been handled,
            // which resets the count and clears the adapter. A timeout is not reported here, so
            // the tests check the state afterwards.
            if (!qv::test::adapters_state(app).cable_watch.probe) return true;
            app.capture().poll_frame(app.roads());
            return qv::test::adapters_state(app).cable_watch.absent_count == 0 && !qv::test::adapters_state(app).connected_adapter;
        });
    }
    std::mutex mutex;
    std::vector<backends::AdapterPresence> answers;
};

TEST_F(CableWatchTest, TwoConsecutiveAbsencesRemoveTheCable) {
    using P = backends::AdapterPresence;
    {
        std::lock_guard lock(mutex);
        answers = {P::Absent, P::Present, P::Absent, P::PresentById, P::Absent};
    }
    // The count runs 1, 0, 1, 0, 1: either kind of presence sets it back to zero, so three
    // absences in five answers never make two in a row.
    for (int i = 0; i < 5; ++i) probe_round();
    EXPECT_TRUE(qv::test::adapters_state(app).connected_adapter);
    EXPECT_EQ(qv::test::adapters_state(app).cable_watch.absent_count, 1);

    // The count of 1 is carried into the capture. A running capture does not reset it, so a single
    // further absence makes two and removes the cable.
    start_capture();
    send({scan(0, 1), scan(400, 0)});
    app.capture().poll_scan_session(app.roads());
    {
        std::lock_guard lock(mutex);
        answers = {P::Absent};
    }
    probe_round();
    const char* removed = "USB cable removed. Waveform preserved; reconnect and read IDCODE before scanning.";
    EXPECT_FALSE(qv::test::adapters_state(app).connected_adapter);
    EXPECT_FALSE(qv::test::capture_state(app).scan_session);
    EXPECT_EQ(app.services().status_text(), removed);
    EXPECT_EQ(qv::test::adapters_state(app).chain_result, removed);
    EXPECT_TRUE(logged(app, qv::activity::LogLevel::Warning, removed));
    EXPECT_TRUE(logged(app, qv::activity::LogLevel::Error, removed));
    EXPECT_EQ(qv::test::capture_state(app).acquisition.outcome, qv::model::AcquisitionOutcome::Interrupted);
    EXPECT_EQ(app.capture().waveform().history().memory_samples().size(), 2u);
}

TEST_F(CableWatchTest, ABusyFrameResetsTheCount) {
    using P = backends::AdapterPresence;
    {
        std::lock_guard lock(mutex);
        answers = {P::Absent, P::Absent};
    }
    probe_round();
    EXPECT_EQ(qv::test::adapters_state(app).cable_watch.absent_count, 1);
    test::hold_cable(app, backends::CableHolder::ChainRead);
    // In this frame the chain read holds the cable, which sets the count back to 0. The second
    // absence therefore counts as the first again. Without the reset it would be the second and
    // would remove the cable.
    app.capture().poll_frame(app.roads());
    test::free_cable(app);
    probe_round();
    EXPECT_TRUE(qv::test::adapters_state(app).connected_adapter);
    EXPECT_EQ(qv::test::adapters_state(app).cable_watch.absent_count, 1);
}

TEST_F(CaptureFlow, SavedCaptureLoadsBackWithEqualLevels) {
    qv::test::TempFolder dir;
    start_capture();
    std::vector<backends::ScanRecord> scans;
    // The values 0 to 7 repeat, so every combination of the three pins is saved. The scans are
    // exactly 100 us apart, so all 50 are retained.
    for (std::uint64_t i = 0; i < 50; ++i) scans.push_back(scan(i * 100, static_cast<std::uint8_t>(i % 8)));
    send(std::move(scans));
    app.capture().poll_scan_session(app.roads());
    app.capture().start_scan(app.roads());
    const auto captured = retained_levels();
    ASSERT_EQ(captured.size(), 50u);

    const auto path = dir.path() / "capture.qm";
    ASSERT_EQ(app.start_recording_save(path), std::nullopt);
    (void)qv::test::wait_until([&] {
        app.poll_recording_save();
        return !app.recording().save_pending();
    });
    // The save also stops being pending when it fails, so the outcome has to be checked
    // separately.
    ASSERT_TRUE(app.recording().last_save() && app.recording().last_save()->outcome.ok()) << app.services().status_text();
    EXPECT_EQ(app.services().status_text(), "Saved 50 waveform samples");

    // Empties the waveform first, so that equal levels afterwards can only come from the file.
    app.capture().waveform().reset();
    ASSERT_EQ(app.request_waveform_load(path, recording::WaveformLoadTarget::MainWaveform), std::nullopt);
    (void)qv::test::wait_until([&] {
        app.poll_recording_load();
        return !app.recording().load_pending();
    });
    EXPECT_EQ(app.services().status_text(), "Loaded 50 samples from capture.qm");
    EXPECT_EQ(retained_levels(), captured);
    EXPECT_EQ(app.model().devices().size(), 1u);  // the same device: placed over the selection
    EXPECT_TRUE(app.model().devices()[0].sample_instruction);
    EXPECT_EQ(app.capture().waveform().source().rfind("recording-file", 0), 0u);
    // The view is fitted to the recording: the last sample is at 49 * 100 = 4900 us, spread over
    // ten divisions.
    EXPECT_EQ(app.capture().waveform().view().micros_per_div, 490.0);
    EXPECT_FALSE(app.replay_model_changed());
}

// About 0.5 MB that inflates to 1 GiB of blanks: the load fails with its message while the
// program goes on capturing, and the samples of a stopped capture stay after a failed load.
TEST_F(CaptureFlow, AWhiteSpaceBombFailsItsLoadAndTheCaptureGoesOn) {
    qv::test::TempFolder dir;
    const auto bomb = dir.path() / "bomb.qm";
    // The blanks stand inside the signals array, where JSON allows white space. Nothing in the
    // text is a syntax error, so it has to be a size limit that ends the load. One block of 1 MiB
    // is repeated 1024 times.
    qv::test::write_file(bomb, qv::test::native_recording(qv::test::kRecordingHead + R"("signals":[)",
                                                          std::string(std::size_t{1} << 20, ' '), 1024, "]}"));
    // Loads the file and waits for the refusal while frames keep running. The assertions inside
    // leave only this lambda, not the test.
    const auto load_and_wait = [&](recording::WaveformLoadTarget target) {
        ASSERT_EQ(app.request_waveform_load(bomb, target), std::nullopt);
        ASSERT_TRUE(qv::test::wait_until([&] {
            app.capture().poll_scan_session(app.roads());  // the frames go on while the load runs
            app.poll_recording_load();
            return !app.recording().load_pending();
        }));
        EXPECT_EQ(app.services().status_text(), "Waveform load failed");
        // The refusal names the limit the text broke after its fixed opening.
        const auto& entries = app.services().activity().activity_log.entries;
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const auto& e) {
            return e.level == qv::activity::LogLevel::Error && e.message.starts_with("Invalid compressed Quellmar waveform");
        }));
    };

    app.packages()[FeaturePackageId::CpuBoundaryIo].installed = true;  // its view may load during a capture
    start_capture();
    // The second scan is only 50 us after the first and is not stored. The two sent after the
    // failed load start at 1100, so at least one new sample must appear if the capture is still
    // alive.
    send({scan(1000, 0b001), scan(1050, 0b010)});
    app.capture().poll_scan_session(app.roads());
    const std::size_t before = retained_levels().size();
    load_and_wait(recording::WaveformLoadTarget::CpuPackage);
    EXPECT_TRUE(qv::test::capture_state(app).scan_session);
    send({scan(1100, 0b011), scan(1150, 0b100)});
    app.capture().poll_scan_session(app.roads());
    EXPECT_GT(retained_levels().size(), before);

    app.capture().start_scan(app.roads());  // stop; the capture is not saved
    const auto captured = retained_levels();
    ASSERT_FALSE(captured.empty());
    // The main waveform is the target this time, so a load that cleared it before reading the file
    // would lose the capture.
    load_and_wait(recording::WaveformLoadTarget::MainWaveform);
    EXPECT_EQ(retained_levels(), captured);
}

TEST_F(CaptureFlow, LoadedRecordingOfAnotherDeviceIsAddedWithoutInstructions) {
    const struct {
        const char* id;
        const char* name;
        const char* part_here;
        const char* part_file;
        bool replaces;
    } cases[] = {
        {"dut", "Other", "P1", "P2", true},   // same id wins over part numbers
        {"x", "DUT", "P1", "P2", false},      // same name, clashing part numbers
        {"x", "DUT", "", "P2", true},         // an empty part number never clashes
    };
    for (const auto& c : cases) {
        app.model().devices() = {test_device()};
        app.model().devices()[0].part_number = c.part_here;
        // A case that adds a device also selects it, so the selection has to go back to the first
        // device before the next case.
        app.model().set_selected_index(0);
        model::LoadedWaveform rec;
        rec.device = test_device();
        rec.device.id = c.id;
        rec.device.name = c.name;
        rec.device.part_number = c.part_file;
        // The recording carries no instruction. After loading, the selected device has one only if
        // it is the model's own entry that was updated, which tells a replacement from an added
        // device.
        rec.device.sample_instruction.reset();
        // The last sample is at 5000 us, so the fitted view has 5000 / 10 = 500 us per division.
        rec.samples = {model::HistorySample{{1, 0, 0}, {}, 0, 0}, model::HistorySample{{0, 0, 0}, {}, 1, 5000}};
        rec.signal_pins = {0, 1, 2};
        app.apply_loaded_recording(std::move(rec), "/tmp/x.qm", app.model().devices()[0], recording::WaveformLoadTarget::MainWaveform);
        EXPECT_EQ(app.model().devices().size(), c.replaces ? 1u : 2u) << c.name;
        EXPECT_EQ(app.model().selected_device().sample_instruction.has_value(), c.replaces) << c.name;
        EXPECT_EQ(app.capture().waveform().view().micros_per_div, 500.0);
    }
}

// The toolbar's Arm button before Start Scan: the first rising edge of the chosen pin stops
// the capture, keeps the scans after it and centres the view on the edge.
TEST_F(CaptureFlow, TriggerArmedFromTheToolbarStopsTheCaptureAndCentresTheView) {
    app.capture().waveform().history().keep_previous_scans(false);
    capture::WaveformViewState& view = app.capture().waveform().view();
    view.micros_per_div = 100;  // a window of 1,000 µs
    capture::SoftwareTrigger& trigger = view.trigger;
    // As the toolbar row does every frame: the candidates, then the pick in the signal selector.
    const capture::TriggerCandidates candidates = capture::trigger_candidates(app.model().selected_device().pins, trigger);
    ASSERT_EQ(candidates.list.size(), 3u);
    // Asking for the candidates also writes to the trigger: a trigger without a chosen signal gets
    // the first one in the list.
    EXPECT_EQ(trigger.signal, 0u) << "the first candidate is chosen";
    trigger.signal = candidates.list[1].pin;
    waveform::toggle_trigger_arm(trigger);
    ASSERT_EQ(trigger.state, capture::TriggerState::Armed);

    start_capture();
    std::vector<backends::ScanRecord> scans;
    // 101 scans from 0 to 10,000 us, with B low up to 4,900 and high from 5,000 on. A single poll
    // gets the edge and the 50 scans behind it together, so the trigger must not cut off the rest
    // of what it was given.
    for (std::uint64_t t = 0; t <= 10'000; t += 100) scans.push_back(scan(t, t >= 5'000 ? 0b010 : 0b000));
    send(std::move(scans));
    app.capture().poll_scan_session(app.roads());

    EXPECT_FALSE(qv::test::capture_state(app).scan_session);
    EXPECT_FALSE(qv::test::capture_state(app).scan_running);
    EXPECT_EQ(trigger.state, capture::TriggerState::Triggered);
    EXPECT_EQ(trigger.fired_time_us, 5'000u);
    EXPECT_EQ(app.services().status_text(),
              "Rising trigger captured on B at 5.000 ms. Boundary scan stopped with the waveform preserved.");
    EXPECT_EQ(app.capture().waveform().history().last_time_us(), 10'000u) << "the scans after the edge are kept";
    // If the view still followed the tail, it would jump to the end of the capture and lose the
    // edge it was centred on.
    EXPECT_FALSE(view.follow_tail);
    EXPECT_DOUBLE_EQ(view.view_start_us, 4'500.0) << "min(10,000 - 1,000, 5,000 - 500)";
}

}  // namespace
