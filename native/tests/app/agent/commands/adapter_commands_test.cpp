// The adapter and chain commands on a headless MainApp: each handler's refusal order, that a
// refusal changes nothing, and the documents and log lines of the accepted commands.
#include "app/agent/commands/command_handlers.h"
#include "support/controller_state.h"

#include "app/agent/agent_controller.h"
#include "app/main_app.h"
#include "support/agent_command_conditions.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qv;
using namespace qv::app;
using namespace qv::app::agent_commands::test;
namespace ac = qv::app::agent_commands;
namespace command = qv::agent::command;

namespace {

// One row of a refusal table. The status is compared in every case; when error is null, message is
// not looked at.
struct RefusalCase {
    const char* what;
    Conditions conditions;
    std::uint16_t status;
    const char* error;  // nullptr: the command runs
    const char* message;
};

// Runs every case on a fresh application and checks the answer; a refusal must leave the
// status, the adapter list, the log and the settings as they were.
void expect_refusal_order(const std::function<agent::http::AgentReply(MainApp&)>& command, std::initializer_list<RefusalCase> cases,
                          const std::function<void(MainApp&)>& prepare = {}) {
    // Each case gets its own application, so a command that runs in one case cannot affect the
    // next.
    for (const RefusalCase& c : cases) {
        MainApp app = MainApp::create(StartupInputs{});
        // A fixed list replaces whatever start-up detected, so the result does not depend on the
        // USB devices of the machine running the test.
        qv::test::adapters_state(app).adapters = {kFtdiCable, kBlaster};
        qv::test::adapters_state(app).selected_adapter = 0;
        // Runs before the conditions are arranged and the snapshot is taken, so its changes are
        // part of the state that a refusal must leave alone.
        if (prepare) prepare(app);
        arrange(app, c.conditions);
        const Snapshot before = snapshot(app);
        const agent::http::AgentReply reply = command(app);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body.dump();
        if (c.error) {
            // Compares the whole body, so an extra member in a refusal fails as well as a wrong
            // text.
            EXPECT_EQ(reply.body, (nlohmann::json{{"ok", false}, {"error", c.error}, {"message", c.message}})) << c.what;
            EXPECT_EQ(snapshot(app), before) << c.what << ": a refusal changed the state";
        }
        // Pairs with arrange(). The checks above are non-fatal, so this line is reached even when
        // a case fails.
        release(app);
    }
}

// Refresh, select, connect and disconnect all refuse with this text while an adapter job runs. The
// chain scan has a wording of its own.
constexpr const char* kAdapterJobs = "Wait for the current JTAG operation to finish.";

// The last case shows the limit of the rule: a running capture with a busy backend does not hold
// up a refresh.
TEST(AdapterCommands, RefreshWaitsOnlyForAdapterJobs) {
    expect_refusal_order([](MainApp& app) { return app.agent().execute(command::RefreshAdapters{}, {}); },
                         {
                             {"chain identification", {.chain_job = true}, 409, "jtag_busy", kAdapterJobs},
                             {"CPU package job", {.cpu_job = true}, 409, "jtag_busy", kAdapterJobs},
                             {"capture running", {.capture = true, .backend = true}, 200, nullptr, nullptr},
                         });
}

// The expected count is read from the state after the command, so the test holds with any number
// of adapters attached, zero included.
TEST(AdapterCommands, RefreshLogsTheCountAndAnswersTheList) {
    MainApp app = MainApp::create(StartupInputs{});
    arrange(app, {.capture = true});
    const auto reply = app.agent().execute(command::RefreshAdapters{}, {});
    ASSERT_EQ(reply.status, 200);
    // The reply is the same document that the adapter list gives, so an agent needs no second
    // request after refreshing.
    EXPECT_EQ(reply.body, app.agent().adapter_list_json());
    const std::string line = "Agent refreshed USB adapters: " + std::to_string(qv::test::adapters_state(app).adapters.size()) + " supported adapter(s).";
    EXPECT_TRUE(logged(app, activity::LogLevel::Info, line)) << line;
    release(app);
}

// Index 3 is invalid in all three cases, so the first case breaks every rule at once and the last
// only one. The error returned each time shows which check comes first.
TEST(AdapterCommands, SelectChecksConnectionThenJobsThenIndex) {
    // Binds an index to the command, giving the one-argument form that the table runner calls for
    // each case.
    const auto select = [](std::uint64_t index) {
        return [index](MainApp& app) { return app.agent().execute(command::SelectAdapter{index}, {}); };
    };
    expect_refusal_order(select(3),
                         {
                             {"connected and busy", {.connected = true, .chain_job = true}, 409, "adapter_connected",
                              "Disconnect the active JTAG adapter before changing the selection."},
                             {"busy", {.cpu_job = true}, 409, "jtag_busy", kAdapterJobs},
                             {"index past the list", {}, 400, "adapter_index_out_of_range",
                              "Adapter index 3 is outside the detected adapter list (3 entries)."},
                         },
                         [](MainApp& app) { qv::test::adapters_state(app).adapters.push_back(kBlaster); });

    MainApp app = MainApp::create(StartupInputs{});
    // The same cable stands at index 0 and index 2. Selecting 2 must store that position; a lookup
    // by cable could settle on 0.
    qv::test::adapters_state(app).adapters = {kFtdiCable, kBlaster, kFtdiCable};
    qv::test::adapters_state(app).selected_adapter = 0;
    arrange(app, {.capture = true});  // a capture does not hold the selection
    const auto reply = app.agent().execute(command::SelectAdapter{2}, {});
    ASSERT_EQ(reply.status, 200) << reply.body.dump();
    EXPECT_EQ(qv::test::adapters_state(app).selected_adapter, 2u);
    EXPECT_EQ(reply.body["selected_index"], 2);
    EXPECT_TRUE(logged(app, activity::LogLevel::Info, "Agent selected JTAG adapter index 2."));
    release(app);
}

// For connect the connection is checked before the jobs, so an agent that is already connected
// learns that and is not told to wait.
TEST(AdapterCommands, ConnectAndDisconnectRefusals) {
    expect_refusal_order([](MainApp& app) { return app.agent().execute(command::Connect{}, {}); },
                         {
                             {"connected during identification", {.connected = true, .chain_job = true}, 409, "already_connected",
                              "A JTAG adapter is already connected."},
                             {"identification", {.chain_job = true}, 409, "jtag_busy", kAdapterJobs},
                             {"CPU package job", {.cpu_job = true}, 409, "jtag_busy", kAdapterJobs},
                         });
    // Here a missing connection outranks a running job, since waiting for the job would not make a
    // disconnect possible.
    expect_refusal_order([](MainApp& app) { return app.agent().execute(command::Disconnect{}, {}); },
                         {
                             {"nothing connected", {.chain_job = true}, 409, "not_connected", "No JTAG adapter is connected."},
                             {"identification", {.connected = true, .chain_job = true}, 409, "jtag_busy", kAdapterJobs},
                             {"CPU package job", {.connected = true, .cpu_job = true}, 409, "jtag_busy", kAdapterJobs},
                         });
}

// The connect service's own refusal reaches the agent verbatim as a failure.
TEST(AdapterCommands, ConnectPassesTheServiceErrorOn) {
    MainApp app = MainApp::create(StartupInputs{});
    // With no adapters and no selection the command passes its own checks, and the failure comes
    // from the connect step itself.
    qv::test::adapters_state(app).adapters.clear();
    qv::test::adapters_state(app).selected_adapter.reset();
    const auto reply = app.agent().execute(command::Connect{}, {});
    // A refused precondition answers 409. A command that was attempted and failed answers 500,
    // which lets an agent tell the two apart.
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(reply.body["error"], "connect_failed");
    EXPECT_EQ(reply.body["ok"], false);
    // Only required to be present, because the wording belongs to the connect service.
    EXPECT_FALSE(reply.body["message"].get<std::string>().empty());
    EXPECT_FALSE(qv::test::adapters_state(app).connected_adapter);
}

// A running capture does not block a disconnect. The capture ends with it, and the status in the
// reply already shows both as gone.
TEST(AdapterCommands, DisconnectDuringACaptureAnswersTheStatusAfterwards) {
    MainApp app = MainApp::create(StartupInputs{});
    arrange(app, {.connected = true, .capture = true});
    const auto reply = app.agent().execute(command::Disconnect{}, {});
    ASSERT_EQ(reply.status, 200) << reply.body.dump();
    EXPECT_EQ(reply.body["message"], "USB adapter disconnected.");
    EXPECT_EQ(reply.body["ok"], true);
    EXPECT_EQ(reply.body["status"], app.agent().status_json());
    EXPECT_EQ(reply.body["status"]["operations"]["capture_running"], false);
    EXPECT_FALSE(qv::test::adapters_state(app).connected_adapter);
}

// Stricter than the refresh: a capture, a busy backend and a package waveform block the scan too,
// as the five busy cases show.
TEST(AdapterCommands, ChainScanNeedsAConnectionAndNoRunningWork) {
    constexpr const char* kBusy = "A JTAG or waveform file operation is already running.";
    expect_refusal_order([](MainApp& app) { return app.agent().execute(command::ScanChain{}, {}); },
                         {
                             {"not connected while busy", {.capture = true}, 409, "not_connected",
                              "Connect a JTAG adapter before scanning the chain."},
                             {"capture", {.connected = true, .capture = true}, 409, "jtag_busy", kBusy},
                             {"backend", {.connected = true, .backend = true}, 409, "jtag_busy", kBusy},
                             {"identification", {.connected = true, .chain_job = true}, 409, "jtag_busy", kBusy},
                             {"CPU package job", {.connected = true, .cpu_job = true}, 409, "jtag_busy", kBusy},
                             {"CPU package waveform", {.connected = true, .cpu_waveform = true}, 409, "jtag_busy", kBusy},
                         });
}

// A scan asked for by an agent never goes on into the capture a pending Start Scan wanted.
TEST(AdapterCommands, ChainScanIsAcceptedAndStartsNoCapture) {
    MainApp app = MainApp::create(StartupInputs{});
    arrange(app, {.connected = true});
    // Sets the request that a pending Start Scan leaves behind. Without clearing it, the end of
    // this identification would go on into a capture.
    qv::test::adapters_state(app).scan_after_idcode_check = true;
    const auto reply = app.agent().execute(command::ScanChain{}, {});
    // Compares status and body together. The 202 and the operation name say that the scan has
    // begun, not that it has a result.
    EXPECT_EQ(reply, (agent::http::AgentReply{202, {{"message", "JTAG chain scan started."}, {"ok", true}, {"operation", "scan_chain"}}}));
    EXPECT_FALSE(qv::test::adapters_state(app).scan_after_idcode_check);
}

// Checks the document twice, first with nothing selected or connected and then with every optional
// member filled.
TEST(AdapterCommands, AdapterListDocument) {
    MainApp app = MainApp::create(StartupInputs{});
    qv::test::adapters_state(app).adapters = {kFtdiCable, kBlaster};
    // Clears what start-up may have found, so the null members below come from this arrangement
    // and not from the machine.
    qv::test::adapters_state(app).selected_adapter.reset();
    qv::test::adapters_state(app).connected_adapter.reset();
    qv::test::adapters_state(app).ftdi_driver_problem.reset();
    const auto none = app.agent().execute(command::Adapters{}, {});
    EXPECT_EQ(none.status, 200);
    // Absent values appear as null and are not left out, so a client can rely on the same five
    // members each time.
    EXPECT_EQ(none.body, (nlohmann::json{{"adapters", {kFtdiCable.serialize(), kBlaster.serialize()}},
                                         {"connected", nullptr},
                                         {"ftdi_driver_problem", nullptr},
                                         {"ok", true},
                                         {"selected_index", nullptr}}));
    // Position 1 is right after the opening brace: the members are sorted by name, and "adapters"
    // comes before "connected".
    EXPECT_EQ(none.body.dump().find("\"adapters\""), 1u) << "members in byte order";

    qv::test::adapters_state(app).selected_adapter = 1;
    qv::test::adapters_state(app).connected_adapter = kBlaster;
    qv::test::adapters_state(app).ftdi_driver_problem = backends::ftdi_mpsse::FtdiDriverError{};
    const auto some = app.agent().execute(command::Adapters{}, {});
    EXPECT_EQ(some.body["selected_index"], 1);
    EXPECT_EQ(some.body["connected"], kBlaster.serialize());
    // The expected text comes from the same function the application has for driver errors, so
    // rewording it does not break this test.
    EXPECT_EQ(some.body["ftdi_driver_problem"], backends::ftdi_mpsse::ftdi_driver_error_text(backends::ftdi_mpsse::FtdiDriverError{}));
}

}  // namespace
