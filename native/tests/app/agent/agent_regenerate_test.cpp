// "Regenerate code" of the Agent MCP card: the old code is refused at once, the new one is saved
// and accepted, the code is hidden again, and neither code reaches a message or the log.
#include "app/main_app.h"

#include "app/agent/agent_controller.h"
#include "onboarding/acceptance_record.h"
#include "onboarding/installed_extension.h"
#include "platform/loopback_socket.h"
#include "support/agent_bridge_test.h"
#include "support/loopback_request.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

namespace qv::app {
namespace {

using namespace std::chrono_literals;

// Each test starts the application with its bridge, changes the pairing or the port, and calls
// regenerate_code. The outcome is read from four places: the saved connection file, HTTP replies
// on the bridge's port, the package status and the activity log.
class RegenerateCode : public test::AgentBridgeTest {
protected:
    MainApp start() {
        StartupInputs in;
        in.per_user_folder = dir.path();
        return MainApp::create(in);
    }

    // A missing file reads as an empty string, so a search for the code in it fails the test
    // instead of throwing.
    std::string connection_file() const {
        std::ifstream in(dir.path() / "extensions" / "quellmar.agent-mcp" / "connection.json");
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    // The status line of a GET /v1/agent/status with `code`, the test thread playing the frames.
    static std::string status_line_with(MainApp& app, std::uint16_t port, const std::string& code) {
        const std::string request = "GET /v1/agent/status HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + code + "\r\n\r\n";
        // The request blocks until it is answered, and the answer needs pump_requests on the test
        // thread, so it is sent from another thread. Sending it here would wait until the timeout.
        auto reply = std::async(std::launch::async, [=] {
            const std::string out = test::send_and_read(port, request, false, 10s);
            // If the reply has no line break, find gives npos and the whole text is returned, so a
            // failed comparison shows what came back.
            return out.substr(0, out.find("\r\n"));
        });
        while (reply.wait_for(2ms) != std::future_status::ready) app.agent().pump_requests();
        return reply.get();
    }

    static bool log_mentions(const MainApp& app, const std::string& text) {
        for (const auto& entry : app.services().activity().activity_log.entries)
            if (entry.message.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(RegenerateCode, OldCodeIsRefusedAndTheNewOneSavedAndAccepted) {
    auto app = start();
    ASSERT_TRUE(app.agent().running());
    // Copied out, since regenerating replaces the token held in the state.
    const std::string old_code = app.agent().state().pairing->token();
    // Shows the old code worked before, so the 401 later is due to the regeneration.
    ASSERT_EQ(status_line_with(app, port, old_code), "HTTP/1.1 200 OK");
    // Made visible first; otherwise the hidden check below would pass without regenerate_code
    // doing anything.
    app.agent().set_mcp_code_visible(true);

    app.agent().regenerate_code();
    ASSERT_TRUE(app.agent().running());
    const std::string new_code = app.agent().state().pairing->token();
    EXPECT_NE(new_code, old_code);
    EXPECT_FALSE(app.agent().state().mcp_code_visible);
    EXPECT_NE(connection_file().find(new_code), std::string::npos);
    // Sent to the same port as before, so the bridge must be listening there again after its
    // restart.
    EXPECT_EQ(status_line_with(app, port, old_code), "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ(status_line_with(app, port, new_code), "HTTP/1.1 200 OK");

    const std::string message = "Agent MCP access code updated; every agent using the old code is now rejected.";
    EXPECT_EQ(app.packages()[FeaturePackageId::AgentMcp].status, message);
    EXPECT_EQ(app.services().status_text(), message);
    // Shows that log_mentions finds text that is present, which gives the two negative checks
    // after it their meaning.
    EXPECT_TRUE(log_mentions(app, message));
    EXPECT_FALSE(log_mentions(app, old_code));
    EXPECT_FALSE(log_mentions(app, new_code));
    app.on_exit();
}

TEST_F(RegenerateCode, PortThatCannotBeBoundAgainKeepsTheNewCodeAndReportsTheFailure) {
    auto app = start();
    ASSERT_TRUE(app.agent().running());
    // Port 0 lets the system choose a free port. `holder` stays in scope so that port remains
    // taken while the bridge tries to bind it.
    auto holder = platform::LoopbackListener::bind(0, 1);
    ASSERT_TRUE(holder);
    // Set after the bridge is already running, so it is the restart inside regenerate_code that
    // meets the occupied port.
    set_agent_bridge_port_for_tests(holder.value().port());

    app.agent().regenerate_code();
    EXPECT_FALSE(app.agent().state().bridge);
    // The code is saved even though the restart failed, so the file and the pairing in memory
    // still agree.
    EXPECT_NE(connection_file().find(app.agent().state().pairing->token()), std::string::npos);
    const std::string status = app.packages()[FeaturePackageId::AgentMcp].status;
    // Only the prefix is compared, because the rest is the bind error, whose wording depends on
    // the system.
    EXPECT_TRUE(status.starts_with("Access code updated, but Agent MCP could not restart: ")) << status;
    EXPECT_EQ(app.services().activity().activity_log.entries.back().level, LogLevel::Error);
}

TEST_F(RegenerateCode, WithoutPairingSettingsTheBridgeStopsAndSaysSo) {
    auto app = start();
    // Removes the pairing while the bridge is running, so the null bridge below shows that
    // regenerate_code stopped it.
    app.agent().forget_pairing();
    app.agent().regenerate_code();
    EXPECT_FALSE(app.agent().state().bridge);
    EXPECT_EQ(app.services().status_text(), "Agent MCP pairing settings are missing; remove and reinstall the package.");
}

}  // namespace
}  // namespace qv::app
