// The CPU package's waveform controls, its discard, its status document member and its three
// agent commands, on a headless MainApp with the package state arranged directly.
#include "app/main_app.h"
#include "support/controller_state.h"

#include "app/agent/agent_controller.h"
#include "app/adapters/cpu_cable_road.h"
#include "app/cpu/cpu_controller.h"
#include "app/cpu/cpu_package_status.h"
#include "platform/clock.h"
#include "support/cable_holders.h"
#include "support/cpu_package_state.h"
#include "support/recording_test_support.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qv::app {
namespace {

namespace command = agent::command;
using cpu_models::CpuIdcodeRuleKind;

// A test chain carries two TAPs, so the two IDs must differ: checks that tell "both read" from
// "one read" compare against exactly these values.
constexpr std::uint32_t kHps = 0x4BA00477;
constexpr std::uint32_t kFpga = 0x02D120DD;

// The composite rule lists both IDs, and its first mask 0x0FFFFFFF leaves the top four bits of
// kHps free; the single TAP rule wants kHps exactly. Tests that need `waveform_ready` to be true
// must take the composite kind, as a matching single TAP profile does not reach it.
cpu_models::CpuProfile profile(CpuIdcodeRuleKind kind, std::size_t io_count = 3) {
    cpu_models::CpuProfile p;
    p.id_rule.kind = kind;
    p.id_rule.entries = kind == CpuIdcodeRuleKind::Composite
                            ? std::vector<cpu_models::CpuIdcodePattern>{{kHps, 0x0FFFFFFF}, {kFpga, 0xFFFFFFFF}}
                            : std::vector<cpu_models::CpuIdcodePattern>{{kHps, 0xFFFFFFFF}};
    p.source_file_name = "soc.bsd";
    p.entity_name = "SOC";
    p.bsr_len = 600;
    p.ir_len = 14;
    // Signal i sits at boundary cell i * 3, so a cell number can't be mistaken for a lane number:
    // IO9 has cell 27.
    for (std::size_t i = 0; i < io_count; ++i) p.observable_io.push_back({"IO" + std::to_string(i), static_cast<std::uint32_t>(i * 3)});
    return p;
}

// A store of `signals` lanes; lane i toggled transitions[i] times and ends at level i % 2.
CpuCaptureStore store_with(const std::vector<std::uint64_t>& transitions) {
    // Only the fields that the status and the clearing look at get telling values; the sample bits
    // stay zero, so the transition counts are stated rather than derived from samples.
    CpuCaptureStore store;
    store.signal_cells.resize(transitions.size());
    // One bit per lane, rounded up to whole bytes: 3 lanes take 1 byte and 71 lanes take (71 + 7)
    // / 8 = 9. The bit buffer below must be this times the capacity, here 36 bytes for 71 lanes.
    store.row_bytes = (transitions.size() + 7) / 8;
    store.ring_capacity = 4;
    // Retained and received differ on purpose, 2 against 9, so that a status which swaps
    // `retained_samples` and `samples` fails.
    store.retained = 2;
    store.received = 9;
    store.sample_bits.assign(store.row_bytes * store.ring_capacity, 0);
    store.host_us.assign(4, 0);
    store.scan_numbers.assign(4, 0);
    store.transitions = transitions;
    for (std::size_t i = 0; i < transitions.size(); ++i) store.lane_state.push_back(static_cast<std::uint8_t>(i % 2));
    return store;
}

// A CPU waveform worker that has already ended as arranged.
class EndedWorker final : public CpuWaveformTask {
public:
    // No thread is started: the whole outcome is handed in here, which lets a test arrange an
    // abnormal end without any hardware.
    explicit EndedWorker(CpuWaveformEnd end) : end_(std::move(end)) {}
    // The end is moved out, so it can be collected once only; a second join would return a
    // moved-from value.
    CpuWaveformEnd join() override { return std::move(end_); }

private:
    CpuWaveformEnd end_;
};

// Each test gets its own application on its own empty folder. Tests write the package state
// directly, call a controller method or an agent command, then read back either the state or the
// status document.
class CpuPackage : public ::testing::Test {
protected:
    CpuPackage() : app(make_app(dir.path())) {}

    // Static because it runs in the constructor's initialiser list, before `app` exists; it may
    // use only what it is given.
    static MainApp make_app(const std::filesystem::path& folder) {
        StartupInputs in;
        in.per_user_folder = folder;
        return MainApp::create(in);
    }

    // A running waveform is a task together with the cable lease, so both are set. With the task
    // alone, the checks that a stop gives the cable back would prove nothing.
    void run_worker(CpuWaveformEnd end) {
        cpu().package.waveform_task = std::make_unique<EndedWorker>(std::move(end));
        cpu().cpu_waveform_lease = test::lease_for(app, backends::CableHolder::CpuWaveform);
    }

    // IDs read, a profile paired, a waveform with two steps in the trace.
    void arrange_session() {
        // Every field that clearing or discarding should reset gets a value other than its
        // default, such as 40 frames and 5 dropped events; otherwise a forgotten reset would go
        // unnoticed. A field newly added to the package state belongs here too.
        app.packages()[FeaturePackageId::CpuBoundaryIo].installed = true;
        cpu().cpu_observed_idcodes = {kHps, kFpga};
        cpu().cpu_profile = profile(CpuIdcodeRuleKind::Composite);
        cpu().cpu_compliance_confirmed = true;
        cpu().cpu_status = "paired";
        cpu().cpu_waveform_filter = "io";
        cpu().package.waveform = store_with({1, 0, 2});
        cpu().package.sample_frames = 40;
        cpu().package.scan_stats = {12.5, 3, 8, 1};
        cpu().package.tck_hz = 6'000'000;
        cpu().package.io_snapshot.push_back({"PA0", 4, 1});
        cpu().package.strip_cache.entries.push_back({{1, 2}, 0, 2});
        // Exactly one event, which the discard test counts to see that a refused discard left the
        // trace alone.
        push_cpu_jtag_event(cpu().package.trace, {32, 1, CpuJtagDirection::Rx, CpuJtagResult::Passed, CpuJtagStage::Idcode});
        cpu().package.trace.dropped = 5;
    }

    // Built afresh at each call from the controller and the installed flag, so a test can change
    // either one and ask again.
    nlohmann::json status() const {
        return cpu_package_status_json(app.cpu(), app.packages().installed(FeaturePackageId::CpuBoundaryIo));
    }
    CpuState& cpu() { return test::cpu_state(app); }

    // The deadline is taken from the monotonic clock at the moment of the call, giving each
    // command ten seconds of its own.
    agent::http::AgentReply execute(agent::AgentCommand c) {
        return app.agent().execute(std::move(c), platform::monotonic_now() + std::chrono::seconds(10));
    }

    // The declaration order matters: the folder must exist before `app` is created in it and must
    // outlive it, and `cable` refers to `app`. Members are built from top to bottom and destroyed
    // in reverse.
    test::TempFolder dir;
    MainApp app;
    CpuCableRoad cable{app};
};

// Clearing is the milder of the two resets: it drops what the waveform produced, while the discard
// further down also forgets the pairing.
TEST_F(CpuPackage, ClearEmptiesTheWaveformAndTraceButKeepsWhatWasRead) {
    arrange_session();
    app.cpu().clear_waveform(cable);
    const CpuState& cpu = app.cpu().state();
    EXPECT_FALSE(cpu.package.waveform);
    EXPECT_TRUE(cpu.package.strip_cache.entries.empty());
    EXPECT_TRUE(cpu.cpu_waveform_filter.empty());
    // The compliance confirmation goes with the waveform although the IDs and the profile stay, so
    // a new start can't rest on the old confirmation.
    EXPECT_FALSE(cpu.cpu_compliance_confirmed);
    EXPECT_EQ(cpu.package.sample_frames, 0u);
    EXPECT_EQ(cpu.package.scan_stats, CpuScanStats{});
    EXPECT_TRUE(cpu.package.trace.events.empty());
    EXPECT_EQ(cpu.package.trace.dropped, 0u);
    EXPECT_FALSE(cpu.package.tck_hz);
    EXPECT_EQ(cpu.cpu_waveform_status, "CPU package waveform RAM ring cleared; hardware IDs already read are kept.");
    // Kept: the IDs, the profile, the snapshot and the message line.
    EXPECT_EQ(cpu.cpu_observed_idcodes, (std::vector<std::uint32_t>{kHps, kFpga}));
    EXPECT_TRUE(cpu.cpu_profile);
    EXPECT_EQ(cpu.package.io_snapshot.size(), 1u);
    EXPECT_EQ(cpu.cpu_status, "paired");
}

// Both the stop and the clear write `cpu_waveform_status`. The stop has to come first, or its line
// would replace the cleared one and the worker's steps would land in a trace that was just
// emptied.
TEST_F(CpuPackage, ClearWhileTheWaveformRunsStopsItFirstAndEndsWithTheClearedLine) {
    arrange_session();
    run_worker({.ended_normally = true, .steps = {{std::nullopt, 9, CpuJtagDirection::State, CpuJtagResult::Stopped, CpuJtagStage::Session}}});
    app.cpu().clear_waveform(cable);
    EXPECT_FALSE(cpu().package.waveform_task);
    // The lease is checked from both sides: the package no longer holds it, and the shared cable
    // lease names no holder, so another task can take the cable.
    EXPECT_FALSE(cpu().cpu_waveform_lease.held());
    EXPECT_FALSE(qv::test::adapters_state(app).cable_lease.holder());
    EXPECT_EQ(cpu().cpu_waveform_status, "CPU package waveform RAM ring cleared; hardware IDs already read are kept.");
}

// A stop joins the worker, moves its results into the package state and adds a sentence about the
// IDs to the caller's text. How the worker ended decides between the plain line and the error
// line.
TEST_F(CpuPackage, StopRecordsTheWorkersStepsAndSaysWhatBecameOfTheIds) {
    struct Case {
        const char* what;
        CpuWaveformEnd end;
        std::string status;
        bool error;
        CpuJtagResult last_result;
        std::vector<std::uint32_t> ids_after;
    };
    std::vector<Case> cases;
    // The worker's own list replaces the earlier one: {kHps, kFpga} becomes {kFpga}, not a merge
    // of both.
    cases.push_back({"normal end with IDs",
                     {.ended_normally = true,
                      .steps = {{std::nullopt, 9, CpuJtagDirection::State, CpuJtagResult::Stopped, CpuJtagStage::Session}},
                      .idcodes = {kFpga},
                      .stats = {50, 1, 2, 0},
                      .sample_frames = 77},
                     "Stopped. The IDs from this attempt are kept for manual checking, not saved to a file.",
                     false,
                     CpuJtagResult::Stopped,
                     {kFpga}});
    // The worker's only step passed, yet the trace must end with Failed, so the stop itself has to
    // record the unconfirmed end. Having brought no IDs, this worker leaves the earlier two in
    // place.
    cases.push_back({"abnormal end without IDs",
                     {.ended_normally = false, .steps = {{32, 3, CpuJtagDirection::Rx, CpuJtagResult::Passed, CpuJtagStage::Sample}}},
                     "The FTDI state could not be confirmed when the CPU waveform stopped; disconnected. Reconnect and confirm "
                     "compliance again. No checkable ID was obtained.",
                     true,
                     CpuJtagResult::Failed,
                     {kHps, kFpga}});
    // Taken by non-const reference because the end is moved into the worker; the fields compared
    // afterwards are separate members and stay intact.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // IDs, compliance and trace are set again for each case, or the first case's results would
        // leak into the second. The frame count is deliberately not reset, as the check after the
        // loop depends on it.
        cpu().cpu_observed_idcodes = {kHps, kFpga};
        cpu().cpu_compliance_confirmed = true;
        clear_cpu_jtag_trace(cpu().package.trace);
        run_worker(std::move(c.end));
        app.cpu().stop_waveform("Stopped.", cable);
        EXPECT_FALSE(cpu().package.waveform_task);
        EXPECT_EQ(cpu().cpu_waveform_status, c.status);
        EXPECT_EQ(cpu().package.waveform_status_is_error, c.error);
        // An abnormal end withdraws the compliance confirmation; a normal one leaves it standing.
        EXPECT_EQ(cpu().cpu_compliance_confirmed, !c.error);
        ASSERT_FALSE(cpu().package.trace.events.empty());
        EXPECT_EQ(cpu().package.trace.events.back().result, c.last_result);
        EXPECT_EQ(cpu().cpu_observed_idcodes, c.ids_after);
    }
    EXPECT_EQ(cpu().package.sample_frames, 77u);  // taken over from the normal end only
    // Without a worker nothing happens.
    const std::string before = cpu().cpu_waveform_status;
    // The text passed in must not show up either: without a worker even the status line stays as
    // it was.
    app.cpu().stop_waveform("again", cable);
    EXPECT_EQ(cpu().cpu_waveform_status, before);
}

// The discard is all or nothing. While a package task holds its lease, the profile and IDs it may
// be working with must not vanish under it, so the call changes none of the fields checked here.
TEST_F(CpuPackage, DiscardForgetsThePairedCpuUnlessATaskStillRuns) {
    arrange_session();
    cpu().cpu_task_lease = test::lease_for(app, backends::CableHolder::CpuPackageJob);
    app.cpu().stop_waveform_and_discard(cable);
    EXPECT_TRUE(cpu().cpu_profile);
    EXPECT_EQ(cpu().cpu_observed_idcodes.size(), 2u);
    EXPECT_EQ(cpu().cpu_status, "paired");
    EXPECT_EQ(cpu().package.trace.events.size(), 1u);

    // The same call now goes through, which shows that the lease alone had held it back.
    cpu().cpu_task_lease.give_back();
    app.cpu().stop_waveform_and_discard(cable);
    EXPECT_FALSE(cpu().cpu_profile);
    EXPECT_TRUE(cpu().cpu_observed_idcodes.empty());
    // Here the differences from clearing show: snapshot, IDs and profile go as well, and the
    // waveform line returns to its not-started text instead of reporting a cleared ring.
    EXPECT_TRUE(cpu().package.io_snapshot.empty());
    EXPECT_FALSE(cpu().package.waveform);
    EXPECT_TRUE(cpu().package.trace.events.empty());
    EXPECT_EQ(cpu().cpu_waveform_status, "CPU waveform not started");
    EXPECT_EQ(cpu().cpu_status, "CPU module stopped; the profile and data were discarded.");
}

// Matching and ready are separate answers. The IDs may fit a single TAP rule, but only the
// composite profile that matches makes the waveform ready.
TEST_F(CpuPackage, StatusFollowsTheProfileTheIdsAndTheStore) {
    // Before anything is arranged, missing parts are reported as null and not left out, so a
    // reader of the document finds the same keys each time.
    nlohmann::json s = status();
    EXPECT_EQ(s["profile"], nullptr);
    EXPECT_EQ(s["profile_matches_observed_ids"], false);
    EXPECT_EQ(s["waveform_ready"], false);
    EXPECT_EQ(s["waveform"], nullptr);
    EXPECT_EQ(s["imported_waveform"], nullptr);

    struct Case {
        const char* what;
        CpuIdcodeRuleKind kind;
        std::vector<std::uint32_t> ids;
        bool matches, ready;
    } cases[] = {
        {"composite, matching", CpuIdcodeRuleKind::Composite, {kFpga, kHps}, true, true},
        {"composite, nothing read", CpuIdcodeRuleKind::Composite, {}, false, false},
        {"single TAP, matching", CpuIdcodeRuleKind::SingleTap, {kHps}, true, false},
        {"single TAP, another ID", CpuIdcodeRuleKind::SingleTap, {1}, false, false},
    };
    // The first case gives the IDs in the reverse order of the rule's entries and still matches.
    // The last case's profile and its ID 1 stay in place for the checks after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cpu().cpu_profile = profile(c.kind);
        cpu().cpu_observed_idcodes = c.ids;
        s = status();
        EXPECT_EQ(s["profile_matches_observed_ids"], c.matches);
        EXPECT_EQ(s["waveform_ready"], c.ready);
    }
    // An empty file name is reported as an empty string, not as null. The profile entry carries
    // the number of observable signals, 3, rather than their list.
    cpu().cpu_profile->source_file_name.clear();
    EXPECT_EQ(status()["profile"], (nlohmann::json{{"bsr_bits", 600}, {"entity", "SOC"}, {"observable_io", 3}, {"source_file", ""}}));
    // This is ID 1, left by the last case: IDs are written as text, padded to eight hex digits.
    // The braces build an array of one element, not a bare string.
    EXPECT_EQ(status()["observed_idcodes_tdo_order"], (nlohmann::json{"0x00000001"}));
    cpu().cpu_observed_idcodes = {kHps};
    EXPECT_EQ(status()["observed_idcodes_tdo_order"], (nlohmann::json{"0x4BA00477"}));
}

// The list is limited to 64 entries while the total counts every active signal, so the test needs
// more than 64 active lanes to tell the two numbers apart.
TEST_F(CpuPackage, StatusListsTheMostActiveSignalsFirst) {
    app.packages()[FeaturePackageId::CpuBoundaryIo].installed = true;
    cpu().cpu_profile = profile(CpuIdcodeRuleKind::Composite, 72);
    // 70 active lanes; lane 71 has no counter at all.
    std::vector<std::uint64_t> transitions(71, 0);
    // The counts run from 1 to 10 and each occurs on seven lanes. Sorted, places 0 to 6 hold count
    // 10 (IO9, IO19 and so on), places 56 to 62 hold count 2, and place 63 is the first with count
    // 1, IO0. Lane 70 stays at zero and is not active.
    for (std::size_t i = 0; i < 70; ++i) transitions[i] = 1 + i % 10;
    cpu().package.waveform = store_with(transitions);
    nlohmann::json w = status()["waveform"];
    EXPECT_EQ(w["active_signal_count_total"], 70);
    // Asserted rather than expected, as the checks below index up to entry 63.
    ASSERT_EQ(w["top_active_signals"].size(), 64u);
    // Highest counts first; equal counts keep the profile's order.
    EXPECT_EQ(w["top_active_signals"][0], (nlohmann::json{{"cell", 27}, {"latest", true}, {"signal", "IO9"}, {"transitions", 10}}));
    EXPECT_EQ(w["top_active_signals"][1]["signal"], "IO19");
    EXPECT_EQ(w["top_active_signals"][63], (nlohmann::json{{"cell", 0}, {"latest", false}, {"signal", "IO0"}, {"transitions", 1}}));
    EXPECT_EQ(w["samples"], 9);
    EXPECT_EQ(w["retained_samples"], 2);
    // The number of signals comes from the store's 71 lanes, not from the profile's 72 signals.
    EXPECT_EQ(w["signals"], 71);

    // Sorted this gives IO3 with 7, then IO1 and IO4 with 5 each in profile order; the two zero
    // lanes are left out.
    cpu().package.waveform = store_with({0, 5, 0, 7, 5});
    // Level 2 is neither low nor high, so `latest` has to be null instead of a guessed boolean.
    cpu().package.waveform->lane_state[3] = 2;
    w = status()["waveform"];
    EXPECT_EQ(w["active_signal_count_total"], 3);
    EXPECT_EQ(w["top_active_signals"][0]["latest"], nullptr);
    EXPECT_EQ(w["top_active_signals"][1]["signal"], "IO1");
    EXPECT_EQ(w["top_active_signals"][2]["signal"], "IO4");

    // Without the package installed nothing is listed, though the store is described.
    app.packages()[FeaturePackageId::CpuBoundaryIo].installed = false;
    w = status()["waveform"];
    EXPECT_EQ(w["active_signal_count_total"], 0);
    EXPECT_TRUE(w["top_active_signals"].empty());
}

TEST_F(CpuPackage, AnImportedRecordingIsReportedUntilCleared) {
    model::LoadedWaveform recording;
    recording.device = test::make_device({test::make_pin("1", "A"), test::make_pin("2", "B", model::PinDirection::Input, false),
                                          test::make_pin("3", "C")});
    recording.samples = {model::HistorySample{{1, 0, 0}, {}, 0, 0}, model::HistorySample{{0, 1, 0}, {}, 1, 10},
                         model::HistorySample{{1, 1, 0}, {}, 2, 20}};
    // The device has three pins but only the first two are recorded signals. Hence 2 signals, and
    // 3 samples times 2 signals make the 6 recording points expected below.
    recording.signal_pins = {0, 1};
    recording.source = "bench";
    // Read before the import, since it is the reference for showing that the main waveform kept
    // its source.
    const std::string main_source = app.capture().waveform().source();
    app.apply_loaded_recording(std::move(recording), "/data/cpu.qm", std::nullopt, recording::WaveformLoadTarget::CpuPackage);
    EXPECT_EQ(app.window().central_tab(), CentralTab::Cpu);

    const nlohmann::json imported = status()["imported_waveform"];
    EXPECT_EQ(imported["path"], "/data/cpu.qm");
    EXPECT_EQ(imported["source"], "recording-file:bench");
    EXPECT_EQ(imported["samples"], 3);
    EXPECT_EQ(imported["signals"], 2);
    EXPECT_EQ(imported["visible_signals"], 1);  // pin B is hidden
    EXPECT_EQ(imported["recording_points"], 6);
    EXPECT_EQ(imported["evidence_kind"], "imported_waveform_file");
    EXPECT_TRUE(imported["mode"].is_string());
    // The main waveform is not touched.
    EXPECT_EQ(app.capture().waveform().source(), main_source);

    // Clearing works for an imported recording too, although no live waveform exists in this test.
    app.cpu().clear_waveform(cable);
    EXPECT_EQ(status()["imported_waveform"], nullptr);
}

// Each refusal carries a status, a stable error code and a sentence for the reader; all three are
// compared, as agents may branch on the code.
TEST_F(CpuPackage, AgentCommandsAnswerAsTheReleaseAllows) {
    struct Case {
        const char* what;
        agent::AgentCommand command;
        bool installed;
        int status;
        std::string error;
        std::string message;
    } cases[] = {
        {"read ID", command::CpuReadId{}, true, 409, "cpu_id_discovery_not_started", "CPU Boundary I/O is not available in this release."},
        {"start, not installed", command::CpuStartWaveform{}, false, 409, "cpu_waveform_not_started",
         "CPU waveform not started: install the CPU Boundary I/O package from Packages first."},
        {"start, installed", command::CpuStartWaveform{}, true, 409, "cpu_waveform_not_started",
         "CPU waveform not started: another hardware or CPU validation task is running."},
        {"stop, nothing runs", command::CpuStopWaveform{}, true, 409, "cpu_waveform_not_running", "The CPU package waveform is not running."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set per case, because the start command gives a different reason with and without the
        // package.
        app.packages()[FeaturePackageId::CpuBoundaryIo].installed = c.installed;
        const auto reply = execute(c.command);
        EXPECT_EQ(reply.status, c.status);
        // With `value` and a default, a missing key compares as an empty string and fails the
        // check instead of throwing.
        EXPECT_EQ(reply.body.value("error", std::string()), c.error);
        EXPECT_EQ(reply.body.value("message", std::string()), c.message);
    }
    // This line was written by the first case, the ID read. That it is still here after the loop
    // shows that the refused start and stop leave the status line alone.
    EXPECT_EQ(cpu().cpu_status, "CPU Boundary I/O is not available in this release.");
    EXPECT_EQ(status()["status"], "CPU Boundary I/O is not available in this release.");

    // A running worker is stopped, and the reply carries the package's state after the stop.
    cpu().cpu_observed_idcodes = {kHps};
    // The end brings no IDs, so the reply says none was obtained even though kHps from earlier is
    // still listed: the sentence is about this attempt only.
    run_worker({.ended_normally = true});
    const auto reply = execute(command::CpuStopWaveform{});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body["ok"], true);
    EXPECT_EQ(reply.body["message"], "CPU package waveform stopped by Agent MCP; activity summary retained. No checkable ID was obtained.");
    // The right side is built after the command returned, so the two agree only if the reply's
    // document was taken after the stop, not before it.
    EXPECT_EQ(reply.body["cpu_package"], status());
    EXPECT_FALSE(cpu().package.waveform_task);
}

}  // namespace
}  // namespace qv::app
