// The Agent Bridge in the application: started at start-up when the package is installed and
// the agreement accepted (or once it is accepted), reported in the status and the log, answering
// through the per-frame hand-off, and refusing to start on a taken port.
#include "app/main_app.h"

#include "app/agent/agent_controller.h"
#include "onboarding/acceptance_record.h"
#include "onboarding/installed_extension.h"
#include "platform/loopback_socket.h"
#include "support/agent_bridge_test.h"
#include "support/loopback_request.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <future>

namespace qv::app {
namespace {

using namespace std::chrono_literals;

// Every test works in the inherited folder dir and on the inherited port. The agreement counts as
// accepted only in tests that call accept(), and they do so before MainApp::create, because
// start-up is where the decision to run the bridge is made.
class AgentStart : public test::AgentBridgeTest {
protected:
    AgentStart() : AgentBridgeTest(false) {}

    // Sets the per-user folder and leaves the other inputs at their defaults, so the application
    // reads its extensions from the test's own folder.
    StartupInputs inputs() const {
        StartupInputs in;
        in.per_user_folder = dir.path();
        return in;
    }
    // Compares whole messages. A line that merely begins with or contains the text does not count,
    // so callers spell out the full line, port included.
    static bool logged(const MainApp& app, const std::string& text) {
        for (const auto& entry : app.services().activity().activity_log.entries)
            if (entry.message == text) return true;
        return false;
    }
    // Sends one request while the test thread plays the UI thread's frames.
    static std::string request_through_frames(MainApp& app, std::uint16_t port, const std::string& method, const std::string& path) {
        // Dereferences pairing and bridge state without a check of its own, so a test calls this
        // only after it has asserted that the bridge exists.
        const std::string code = app.agent().state().pairing->token();
        // The blank line ends the request and no body follows, for POST as well as GET. Everything
        // the command needs is in the path.
        const std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + code + "\r\n\r\n";
        // The socket call blocks until the reply arrives, and the reply needs pump_requests() on
        // this thread. Doing both on one thread would stall until the 10 s limit, so the call gets
        // its own thread. Its captures are copies, so it shares nothing with the application.
        auto reply = std::async(std::launch::async, [=] { return test::send_and_read(port, request, false, 10s); });
        while (reply.wait_for(2ms) != std::future_status::ready) app.agent().pump_requests();
        // The loop above ends only when the future is ready, so this does not block. An exception
        // thrown on the sending thread would surface here.
        return reply.get();
    }

};

// Nothing is pumped between create() and the first checks, so the bridge, the status text and the
// log line must all be there when create() returns.
TEST_F(AgentStart, RunsBeforeTheFirstFrameAndAnswersThroughTheFramePump) {
    accept();
    auto app = MainApp::create(inputs());
    ASSERT_TRUE(app.agent().state().bridge);
    EXPECT_TRUE(app.agent().running());
    EXPECT_EQ(app.agent().state().bridge->port(), port);
    EXPECT_EQ(app.packages()[FeaturePackageId::AgentMcp].status, "Agent MCP is installed and running on this computer.");
    EXPECT_TRUE(logged(app, "Agent MCP ready on http://127.0.0.1:" + std::to_string(port) + "/mcp."));
    // Pins the length of the pairing file, so an added member or changed spacing fails here even
    // though the contents are not compared.
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "extensions" / "quellmar.agent-mcp" / "connection.json"), 102u);

    const std::string status = request_through_frames(app, port, "GET", "/v1/agent/status");
    EXPECT_TRUE(status.starts_with("HTTP/1.1 200 OK")) << status;
    // Searches the raw response text, so this also relies on the JSON being written without spaces
    // after the colons.
    EXPECT_NE(status.find(R"("capture_running":false)"), std::string::npos) << status;
    const std::string report = request_through_frames(app, port, "GET", "/v1/agent/report");
    EXPECT_NE(report.find(R"("endpoint":"http://127.0.0.1:)" + std::to_string(port) + R"(/mcp")"), std::string::npos) << report;
    const std::string disconnect = request_through_frames(app, port, "POST", "/v1/agent/disconnect");
    // No adapter was ever connected, so the command is refused. The 409 shows that commands travel
    // the same frame hand-off as the two reads before it.
    EXPECT_TRUE(disconnect.starts_with("HTTP/1.1 409 Conflict")) << disconnect;
    EXPECT_NE(disconnect.find(R"({"error":"not_connected","message":"No JTAG adapter is connected.","ok":false})"), std::string::npos)
        << disconnect;

    // Shutdown has to give the port back as well as drop the bridge object: the connection attempt
    // below would still succeed if a listener were left behind.
    app.on_exit();
    EXPECT_FALSE(app.agent().state().bridge);
    EXPECT_FALSE(platform::connect_loopback(port).ok());
}

TEST_F(AgentStart, FramePumpRecordsWhatAgentsAskForAndServesTheLog) {
    accept();
    auto app = MainApp::create(inputs());
    ASSERT_TRUE(app.agent().state().bridge);
    // An hour ahead of the real clock, so an entry stamped with this value can only have taken it
    // from the injected clock.
    const auto fixed = platform::monotonic_now() + 1h;
    app.agent().set_clock([fixed] { return fixed; });
    // Accepted commands are recorded and counted; queries record nothing, and a refused command
    // (connecting with no cable) is not shown as if it ran.
    for (int i = 0; i < 3; ++i) request_through_frames(app, port, "POST", "/v1/agent/adapters/refresh");
    request_through_frames(app, port, "GET", "/v1/agent/status");
    const std::string refused = request_through_frames(app, port, "POST", "/v1/agent/connect");
    // The prefix covers the whole 2xx range, because the test needs only that the connect was
    // refused and not which code says so.
    EXPECT_FALSE(refused.starts_with("HTTP/1.1 2")) << refused;
    const auto& recent = app.agent().state().recent_agent_activities;
    // Five requests were sent: three refreshes, one status and one refused connect. Only the
    // refreshes leave a trace, and they fold into a single entry with a count of 3. The assertion
    // also guards the index 0 used below.
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].phrase, "refreshing JTAG adapters");
    EXPECT_EQ(recent[0].count, 3u);
    EXPECT_EQ(recent[0].at, fixed);

    // Reads are answered from what the last frame published: the line's frame ends before the ask.
    activity::push_activity_log_str(app.services().activity().activity_log, LogLevel::Data, "the newest line");
    app.agent().pump_requests();
    const std::string logs = request_through_frames(app, port, "GET", "/v1/agent/logs?limit=1");
    EXPECT_TRUE(logs.starts_with("HTTP/1.1 200 OK")) << logs;
    // Counted after the reply was received, so the match below holds only because reading the log
    // adds no line to it.
    const auto total = std::to_string(app.services().activity().activity_log.entries.size());
    EXPECT_NE(logs.find(R"("level":"data","message":"the newest line")"), std::string::npos) << logs;
    // With limit=1 the reply returns one entry, while total still counts the whole log, so a
    // client can tell that more lines exist.
    EXPECT_NE(logs.find(R"("ok":true,"returned":1,"total":)" + total + "}"), std::string::npos) << logs;
    app.on_exit();
}

// Leaves out accept(), so start-up finds the package installed but must hold the bridge back and
// say why in the status.
TEST_F(AgentStart, WaitsForTheAgreement) {
    auto app = MainApp::create(inputs());
    EXPECT_FALSE(app.agent().state().bridge);
    EXPECT_EQ(app.packages()[FeaturePackageId::AgentMcp].status, "Agent MCP is installed and will start after the user agreement is accepted.");
    // The bridge starts inside this call. No frame is pumped before the checks that follow.
    app.accept_first_run_agreement(1);
    ASSERT_TRUE(app.agent().state().bridge);
    // This wording differs from the "running on this computer" of a start at start-up, so the
    // status tells which of the two paths started the bridge.
    EXPECT_EQ(app.packages()[FeaturePackageId::AgentMcp].status, "Agent MCP is installed and running locally.");
    EXPECT_TRUE(logged(app, "Agent MCP ready on http://127.0.0.1:" + std::to_string(port) + "/mcp."));
}

TEST_F(AgentStart, TakenPortIsReportedAndNothingRuns) {
    accept();
    // Takes the port before the application is created and holds it to the end of the test, as the
    // listener lives as long as this variable.
    auto holder = platform::LoopbackListener::bind(port, 1);
    ASSERT_TRUE(holder);
    auto app = MainApp::create(inputs());
    EXPECT_FALSE(app.agent().state().bridge);
    // Only the beginning is fixed, since the reason after the colon comes from the failed bind.
    // The log must carry exactly the same text as the status.
    const std::string status = app.packages()[FeaturePackageId::AgentMcp].status;
    EXPECT_TRUE(status.starts_with("Agent MCP is installed but could not start: ")) << status;
    EXPECT_TRUE(logged(app, status));
    // The pairing is kept although the bridge failed, so a set pairing does not mean that the
    // bridge is running.
    EXPECT_TRUE(app.agent().state().pairing.has_value());
}

TEST_F(AgentStart, InstallingStartsTheBridgeAndReusesAValidCode) {
    accept();
    // An empty extensions folder makes the package count as not installed, while the agreement
    // stays accepted. Installation is then the only thing the bridge is waiting for.
    std::filesystem::remove_all(dir.path() / "extensions");
    std::filesystem::create_directories(dir.path() / "extensions");
    auto app = MainApp::create(inputs());
    ASSERT_FALSE(app.agent().state().bridge);
    app.agent().install_package();
    ASSERT_TRUE(app.agent().state().bridge);
    const std::string installed = "Agent MCP v0.1.0-beta.2 installed; endpoint http://127.0.0.1:" + std::to_string(port) + "/mcp.";
    EXPECT_EQ(app.packages()[FeaturePackageId::AgentMcp].status, installed);
    EXPECT_EQ(app.services().status_text(), installed);
    EXPECT_TRUE(logged(app, installed));
    // A copy of the token, taken before the second install, so the comparison below does not
    // depend on the pairing object surviving it.
    const std::string code = app.agent().state().pairing->token();
    app.agent().install_package();  // again: same code, a fresh bridge on the same port
    EXPECT_EQ(app.agent().state().pairing->token(), code);
    EXPECT_TRUE(app.agent().running());
}

// The broken file is in place before create(), so both start-up and the install meet it. The
// install must report the bad pairing and keep the file, because replacing it would silently
// discard a user's data.
TEST_F(AgentStart, InstallingOverAnInvalidPairingFileLeavesIt) {
    const auto file = dir.path() / "extensions" / "quellmar.agent-mcp" / "connection.json";
    test::write_file(file, "{not json");
    auto app = MainApp::create(inputs());
    app.agent().install_package();
    EXPECT_FALSE(app.agent().state().bridge);
    // The package itself counts as installed even though its pairing failed; the two outcomes are
    // reported separately.
    EXPECT_TRUE(app.packages().installed(FeaturePackageId::AgentMcp));
    EXPECT_EQ(app.packages()[FeaturePackageId::AgentMcp].status,
              "Creating the Agent MCP pairing settings failed: MCP connection state is invalid");
    EXPECT_EQ(test::read_file(file), "{not json");
}

// One application is asked twice with changed packages in between, so the flags have to be worked
// out from the packages at each call and not kept from start-up.
TEST_F(AgentStart, ToolFlagsFollowThePackages) {
    auto app = MainApp::create(inputs());
    EXPECT_EQ(app.agent().tool_flags(), 0x01);
    app.packages()[FeaturePackageId::TopjtagImport].installed = true;
    app.packages()[FeaturePackageId::WaveformConverter].installed = true;
    app.packages()[FeaturePackageId::CpuBoundaryIo].installed = true;  // never opens its tools
    // 0x25 is the earlier 0x01 plus 0x24, the two bits that the import and converter packages add
    // together. The third package adds nothing.
    EXPECT_EQ(app.agent().tool_flags(), 0x25);
}

}  // namespace
}  // namespace qv::app
