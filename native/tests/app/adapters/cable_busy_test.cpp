// "Busy" read from the cable lease: the flags each holder sets, and the window's enabled flags
// agreeing with the agent's refusals whoever holds the cable.
#include "app/adapters/busy_operations.h"
#include "support/controller_state.h"
#include "app/agent/agent_controller.h"
#include "app/agent/commands/waveform_file_refusals.h"
#include "app/main_app.h"
#include "app/view/cable_device_panel.h"
#include "app/view/device_manager.h"
#include "app/view/main_menu.h"
#include "app/menu/menu_actions.h"
#include "support/agent_command_conditions.h"
#include "support/cable_holders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace qv::app {
namespace {

using backends::CableHolder;

// Compares whole records, and each expected one names only the fields that differ from the
// default. A flag set for the wrong holder therefore fails the case just as a missing one does.
TEST(BusyOperations, EachHolderSetsItsOwnFlag) {
    const CaptureActivity scanning{.worker_running = true, .session_open = true};
    const CaptureActivity worker_ended{.worker_running = false, .session_open = true};
    // A capture whose worker has ended keeps its session and the lease, so the cable is busy while
    // no hardware runs. MCU debug, the HPS relay and the board control raise no flag of their own
    // and show only through cable_holder.
    const struct {
        const char* what;
        std::optional<CableHolder> holder;
        CaptureActivity capture;
        bool file_job;
        BusyOperations expected;
        // Waveform writes are blocked by a chain read, CPU work or another file job, but not by a
        // capture or by the three holders without a flag.
        bool hardware_running, blocks_write;
    } cases[] = {
        {"idle", std::nullopt, {}, false, {}, false, false},
        // The capture's own flags count only while it holds the cable.
        {"capture flags without the lease", std::nullopt, scanning, false, {}, false, false},
        {"capture", CableHolder::Capture, scanning, false,
         {.capture_running = true, .scan_backend_active = true, .cable_holder = CableHolder::Capture}, true, false},
        {"capture whose worker ended", CableHolder::Capture, worker_ended, false,
         {.scan_backend_active = true, .cable_holder = CableHolder::Capture}, false, false},
        {"chain read", CableHolder::ChainRead, {}, false, {.chain_scan_running = true, .cable_holder = CableHolder::ChainRead}, true, true},
        {"CPU package job", CableHolder::CpuPackageJob, {}, false,
         {.cpu_operation_running = true, .cable_holder = CableHolder::CpuPackageJob}, true, true},
        {"CPU package waveform", CableHolder::CpuWaveform, {}, false,
         {.cpu_operation_running = true, .cable_holder = CableHolder::CpuWaveform}, true, true},
        {"MCU debug", CableHolder::McuDebug, {}, false, {.cable_holder = CableHolder::McuDebug}, true, false},
        {"HPS relay", CableHolder::HpsRelay, {}, false, {.cable_holder = CableHolder::HpsRelay}, true, false},
        {"DE1 board control", CableHolder::De1BoardControl, {}, false, {.cable_holder = CableHolder::De1BoardControl}, true, false},
        {"waveform file job", std::nullopt, {}, true, {.waveform_file_running = true}, false, true},
    };
    for (const auto& c : cases) {
        // The file job needs no cable, so it makes any() true while cable_busy() stays false. Code
        // that guards the cable and code that guards files must not swap the two.
        const BusyOperations busy = busy_operations(c.holder, c.capture, c.file_job);
        EXPECT_EQ(busy, c.expected) << c.what;
        EXPECT_EQ(busy.cable_busy(), c.holder.has_value()) << c.what;
        EXPECT_EQ(busy.any(), c.holder.has_value() || c.file_job) << c.what;
        EXPECT_EQ(busy.hardware_running(), c.hardware_running) << c.what;
        EXPECT_EQ(busy.blocks_waveform_write(), c.blocks_write) << c.what;
    }
}

// A connected application with a ready device whose cable `holder` holds.
struct HeldCable {
    MainApp app = MainApp::create(StartupInputs{});
    // Declared after app so that it is destroyed first, before the application whose lease it was
    // taken from.
    backends::CableLeaseToken elsewhere;  // for the users that have no place in the application yet

    // The device, selection and adapter are set before the lease is taken, so that a refusal comes
    // from the holder and not from a missing device or connection. Without a holder the
    // application stays connected and idle.
    explicit HeldCable(std::optional<CableHolder> holder) {
        app.model().devices() = {agent_commands::test::ready_device()};
        app.model().set_selected_index(0);
        qv::test::adapters_state(app).connected_adapter = agent_commands::test::kFtdiCable;
        if (!holder) return;
        // For these three holders the fixture must keep the token itself, while the others are set
        // up inside the application. Both routes must leave the lease naming the requested holder,
        // or the cases would be testing an idle cable.
        const bool has_slot = *holder != CableHolder::McuDebug && *holder != CableHolder::HpsRelay && *holder != CableHolder::De1BoardControl;
        if (has_slot) test::hold_cable(app, *holder);
        else elsewhere = test::lease_for(app, *holder);
        EXPECT_EQ(qv::test::adapters_state(app).cable_lease.holder(), holder);
    }
    // The body runs before the members are destroyed, so the application is still whole when the
    // cable is freed.
    ~HeldCable() { test::free_cable(app); }

    // The deadline is ten seconds ahead on the monotonic clock, so a change of the system time
    // cannot shorten or lengthen it.
    agent::http::AgentReply agent(agent::AgentCommand command) {
        return app.agent().execute(std::move(command), platform::monotonic_now() + std::chrono::seconds(10));
    }
};

// Builds the entries from the application's present state, so the answer is what the menu would
// show now. The action must be one of the file menu's.
bool menu_entry_enabled(MainApp& app, view::MenuAction action) {
    const auto entries = view::file_menu_entries(app.menu().menu_inputs());
    return std::find_if(entries.begin(), entries.end(), [&](const view::MenuEntry& e) { return e.action == action; })->enabled;
}

// Both the status and the error code must match, so a start refused with capture_running does not
// count. A body without an error reads as an empty string and does not match either.
bool refused_as_busy(const agent::http::AgentReply& reply) {
    return reply.status == 409 && reply.body.value("error", std::string()) == "jtag_busy";
}

TEST(CableBusy, TheWindowAndTheAgentAgreeWhoeverHoldsTheCable) {
    const struct {
        std::optional<CableHolder> holder;
        // True means the window enables the control and the agent does not refuse the matching
        // command as busy. One column drives both assertions, so the two sides cannot drift apart
        // unnoticed.
        bool scan_chain, import, connect, save;
        const char* start_scan_status;    // the window's Start Scan names what runs; a capture it stops
        const char* start_capture_error;  // the agent's start names it by its error
    } cases[] = {
        {std::nullopt, true, true, true, true, nullptr, nullptr},
        {CableHolder::Capture, false, false, true, true, nullptr, "capture_running"},
        {CableHolder::ChainRead, false, false, false, false, "Wait for the current JTAG or waveform file operation to finish.", "jtag_busy"},
        {CableHolder::CpuPackageJob, false, false, false, false, "CPU validation is using the JTAG adapter.", "jtag_busy"},
        {CableHolder::CpuWaveform, false, false, false, false, "CPU validation is using the JTAG adapter.", "jtag_busy"},
        {CableHolder::McuDebug, false, false, true, true, "Wait for the current JTAG or waveform file operation to finish.", "jtag_busy"},
        {CableHolder::HpsRelay, false, false, true, true, "Wait for the current JTAG or waveform file operation to finish.", "jtag_busy"},
        {CableHolder::De1BoardControl, false, false, true, true, "Wait for the current JTAG or waveform file operation to finish.",
         "jtag_busy"},
    };
    // For example, MCU debug blocks a chain scan and an import, which need the cable free, but
    // leaves connection and saving open. A chain read blocks all four.
    for (const auto& c : cases) {
        const std::string what = c.holder ? std::string(backends::CableBusyError(*c.holder).code()) : "idle";
        {
            // The inner scope ends this application before the agent cases below create theirs.
            HeldCable held(c.holder);
            const BusyOperations busy = held.app.busy();
            EXPECT_EQ(view::scan_chain_button(true, busy.chain_scan_running, busy.any()).enabled, c.scan_chain) << what;
            EXPECT_EQ(menu_entry_enabled(held.app, view::MenuAction::ImportBsdl), c.import) << what;
            // The button receives only the chain and CPU flags, so a capture or a holder without a
            // flag leaves it enabled.
            EXPECT_EQ(view::connection_button(true, busy.chain_scan_running, busy.cpu_operation_running).enabled, c.connect) << what;
            EXPECT_EQ(menu_entry_enabled(held.app, view::MenuAction::SaveRecording), c.save) << what;
            // Only a busy refusal counts. A refusal on any other ground compares the same as
            // permission to save.
            const auto save = agent_commands::save_refusal(agent_commands::waveform_file_state(held.app.agent().command_targets()));
            EXPECT_EQ(save && refused_as_busy(*save), !c.save) << what;

            // The status report must carry the same flags as the window's record, so an agent that
            // polls it sees what the window acts on.
            const nlohmann::json operations = held.app.agent().status_json()["operations"];
            EXPECT_EQ(operations["capture_running"], busy.capture_running) << what;
            EXPECT_EQ(operations["chain_scan_running"], busy.chain_scan_running) << what;
            EXPECT_EQ(operations["cpu_operation_running"], busy.cpu_operation_running) << what;
        }
        // Each command acts on a fresh application, since an accepted one changes it.
        const auto agent_busy = [&](agent::AgentCommand command) { return refused_as_busy(HeldCable(c.holder).agent(std::move(command))); };
        // An accepted command and one refused for another reason both read as not busy, so these
        // lines test the cable rule alone.
        EXPECT_EQ(agent_busy(agent::command::ScanChain{}), !c.scan_chain) << what;
        EXPECT_EQ(agent_busy(agent::command::LoadDeviceFiles{}), !c.import) << what;
        EXPECT_EQ(agent_busy(agent::command::Disconnect{}), !c.connect) << what;
        // The idle row has null in both start columns, and a string must not be compared with a
        // null pointer, so it stops here.
        if (!c.holder) continue;
        EXPECT_EQ(HeldCable(c.holder).agent(agent::command::StartCapture{}).body.value("error", std::string()), c.start_capture_error)
            << what;
        // Start Scan needs its own application too, because during a capture it changes the lease.
        HeldCable window(c.holder);
        window.app.capture().start_scan(window.app.roads());
        // For a capture the same action works as a stop, so the proof is an empty lease. For the
        // other holders it must say in the status text what is in the way.
        if (c.start_scan_status) EXPECT_EQ(window.app.services().status_text(), c.start_scan_status) << what;
        else EXPECT_EQ(qv::test::adapters_state(window.app).cable_lease.holder(), std::nullopt) << what << ": Start Scan stops the capture";
    }
}

}  // namespace
}  // namespace qv::app
