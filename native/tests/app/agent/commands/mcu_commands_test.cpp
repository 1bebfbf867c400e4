// The agent's MCU status and memory read on a scripted probe library: refusals in their order,
// the documents, and the tab showing what an agent read.
#include "app/agent/agent_controller.h"
#include "app/main_app.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "support/scripted_mcu_library.h"
#include "support/test_files.h"
#include "support/wait_until.h"

namespace {

using namespace qv::app;
namespace command = qv::agent::command;
using qv::agent::AgentCommand;
using qv::agent::http::AgentReply;
using nlohmann::json;

// Drives a MainApp whose probe library answers from the shared script, so a test changes what the
// probe does by editing script while the app runs. Commands go through execute to the agent
// controller and come back as a status and a JSON body. None of these commands opens a session:
// the test starts it through mcu_debug() and polls until the phase leaves Connecting. After that a
// command's reply is compared with the state the MCU tab shows, because both must come from the
// same read.
struct McuAgentRig {
    qv::test::TempFolder dir;
    std::shared_ptr<qv::test::Script> script = std::make_shared<qv::test::Script>();
    // Stays below dir and script: members are initialised in declaration order and make_app reads
    // both.
    MainApp app = make_app();

    MainApp make_app() {
        StartupInputs in;
        in.per_user_folder = dir.path();
        in.mcu_probe_library = qv::test::scripted_library(script);
        MainApp made = MainApp::create(in);
        // Every test starts past the package refusal; the refusal test clears this flag again.
        made.packages()[FeaturePackageId::McuDebug].installed = true;
        return made;
    }
    AgentReply execute(AgentCommand command) {
        // The second argument is a point in time ten seconds ahead, not a duration.
        return app.agent().execute(std::move(command), qv::platform::monotonic_now() + std::chrono::seconds(10));
    }
    void connect() {
        app.mcu_debug().list_debug_probes();
        app.mcu_debug().connect_mcu();
        qv::test::wait_until([&] {
            auto& session = *app.mcu_debug().state().session;
            // The outcome is taken before the phase is read, so a connect that has finished ends
            // this poll. A failed connect ends the wait too; the caller's own checks must notice
            // it.
            qv::debug::take_mcu_connect_outcome(session);
            return session.status.phase != qv::debug::McuSessionPhase::Connecting;
        });
    }
};

}  // namespace

TEST(McuAgentCommands, RefuseUntilThePackageIsInstalledAndASessionIsConnected) {
    McuAgentRig rig;
    rig.app.packages()[FeaturePackageId::McuDebug].installed = false;
    // The status needs no session, yet it is refused just like the read while the package is
    // absent.
    for (AgentCommand command : {AgentCommand(command::McuStatus{}), AgentCommand(command::McuReadMemory{"0x20000000", 4})}) {
        const AgentReply reply = rig.execute(command);
        EXPECT_EQ(reply.status, 409);
        EXPECT_EQ(reply.body["error"], "mcu_debug_not_installed");
        EXPECT_EQ(reply.body["message"], "Install the MCU Debug package in Extensions first.");
    }
    rig.app.packages()[FeaturePackageId::McuDebug].installed = true;
    // Same address and count as above, so only the missing session can explain the new refusal.
    const AgentReply reply = rig.execute(command::McuReadMemory{"0x20000000", 4});
    EXPECT_EQ(reply.status, 409);
    EXPECT_EQ(reply.body["error"], "mcu_not_connected");
    EXPECT_EQ(reply.body["message"], "No MCU is connected. Ask the operator to connect in the MCU tab (it halts the CPU briefly).");
}

// One session is walked through its stages: none, connecting, connected, failing reads, ended.
// Each stage builds on the state the previous one left, so the blocks can't be reordered.
TEST(McuAgentCommands, StatusListsProbesAndTheSessionAndReadsCoreZero) {
    McuAgentRig rig;
    AgentReply reply = rig.execute(command::McuStatus{});
    ASSERT_EQ(reply.status, 200);
    // The whole body is compared, so a dropped null member fails too. The probe is listed although
    // the test has not called list_debug_probes yet.
    EXPECT_EQ(reply.body, json::parse(R"({
        "connect": "Connecting halts the CPU briefly, so only the operator connects, from the MCU tab.",
        "core0_state": null, "core0_state_error": null, "ok": true,
        "probes": [{"identifier": "STM32 STLink", "product_id": 14155, "serial_number": "066DFF495057717867", "vendor_id": 1155}],
        "session": null})"));

    // While connecting: no core read.
    rig.script->read_delay = std::chrono::milliseconds(0);
    rig.app.mcu_debug().list_debug_probes();
    rig.app.mcu_debug().state().core_type = "stm32f4x";
    rig.app.mcu_debug().connect_mcu();
    reply = rig.execute(command::McuStatus{});
    // The connect may already be over, so these checks run only if the phase is still Connecting
    // after the reply; otherwise they are skipped rather than failed.
    if (rig.app.mcu_debug().state().session->status.phase == qv::debug::McuSessionPhase::Connecting) {
        EXPECT_EQ(reply.body["session"], json::parse(R"({"chip": "stm32f4x", "cores": null,
            "probe": "STM32 STLink · 066DFF495057717867", "state": "connecting"})"));
        EXPECT_TRUE(reply.body["core0_state"].is_null());
    }
    qv::test::wait_until([&] {
        auto& session = *rig.app.mcu_debug().state().session;
        qv::debug::take_mcu_connect_outcome(session);
        return session.status.phase != qv::debug::McuSessionPhase::Connecting;
    });
    reply = rig.execute(command::McuStatus{});
    EXPECT_EQ(reply.body["session"]["state"], "connected");
    EXPECT_EQ(reply.body["session"]["cores"], 1);
    EXPECT_EQ(reply.body["core0_state"], "running");
    // The test refreshes nothing between the command and this check, so the command itself must
    // update the tab.
    EXPECT_EQ(rig.app.mcu_debug().state().core_state, McuCoreState::Running) << "the tab shows the state the agent read";

    rig.script->fail_reads = true;
    reply = rig.execute(command::McuStatus{});
    EXPECT_EQ(reply.status, 200) << "a failed core read does not fail the status";
    EXPECT_TRUE(reply.body["core0_state"].is_null());
    EXPECT_EQ(reply.body["core0_state_error"], "The probe was disconnected.");

    // openocd exits: the session says it ended and why, and a read is refused as unconnected.
    {
        // The inner scope releases the mutex before the wait below starts polling.
        std::lock_guard lock(rig.script->mutex);
        rig.script->ended = "openocd exited (status 1)";
    }
    qv::test::wait_until([&] { return qv::debug::take_mcu_session_end(*rig.app.mcu_debug().state().session); });
    reply = rig.execute(command::McuStatus{});
    // The raw string needs the j delimiter because the text holds a closing parenthesis followed
    // by a quote, which would end a plain one.
    EXPECT_EQ(reply.body["session"], json::parse(R"j({"chip": "stm32f4x", "cores": null,
        "probe": "STM32 STLink · 066DFF495057717867", "reason": "openocd exited (status 1)", "state": "ended"})j"));
    EXPECT_TRUE(reply.body["core0_state"].is_null());
    EXPECT_EQ(rig.execute(command::McuReadMemory{"0x20000000", 4}).body["error"], "mcu_not_connected");
}

TEST(McuAgentCommands, MemoryReadsAnswerWordsOrTheRightRefusal) {
    McuAgentRig rig;
    rig.connect();
    // The underscore is accepted as a separator and is gone from the address in the reply. The
    // scripted words equal their own addresses, so the second is 0x20000000 + 4.
    AgentReply reply = rig.execute(command::McuReadMemory{"0x2000_0000", 2});
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, json::parse(R"({"address": "0x20000000",
        "note": "Read while the program runs; values can change between reads.", "ok": true,
        "words": ["0x20000000", "0x20000004"]})"));
    EXPECT_EQ(rig.app.mcu_debug().state().memory_words->size(), 2u) << "the tab's grid shows the agent's read";

    struct Case {
        command::McuReadMemory read;
        int status;
        const char* error;
        const char* message;
    };
    // 536870914 is decimal for 0x20000002, which leaves 2 when divided by 4. Counts 0 and 257 lie
    // just outside 1 to 256. From 0xFFFFFFFC one word would end exactly at 2^32, so two words are
    // the shortest range that passes it.
    const Case cases[] = {
        {{"abc", 4}, 400, "mcu_address_invalid", "Not an address: abc"},
        {{"", 4}, 400, "mcu_address_invalid", "Not an address: "},
        {{"536870914", 4}, 400, "mcu_read_invalid", "Address 0x20000002 is not word aligned."},
        {{"0x20000000", 257}, 400, "mcu_read_invalid", "Read 1 to 256 words at a time."},
        {{"0x20000000", 0}, 400, "mcu_read_invalid", "Read 1 to 256 words at a time."},
        {{"0xFFFFFFFC", 2}, 400, "mcu_read_invalid", "The range goes past the 32-bit address space."},
    };
    // Taken after the successful read above, so only the refused cases can change the count.
    const int reads_before = rig.script->reads;
    for (const auto& c : cases) {
        reply = rig.execute(c.read);
        EXPECT_EQ(reply.status, c.status) << c.read.address;
        EXPECT_EQ(reply.body["error"], c.error) << c.read.address;
        EXPECT_EQ(reply.body["message"], c.message) << c.read.address;
    }
    EXPECT_EQ(rig.script->reads, reads_before) << "refused reads never reach the target";

    // The same fault left the status command at 200; a memory read has nothing else to report and
    // answers 500.
    rig.script->fail_reads = true;
    reply = rig.execute(command::McuReadMemory{"0x20000000", 1});
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(reply.body["error"], "mcu_read_failed");
    EXPECT_EQ(reply.body["message"], "The probe was disconnected.");
}
