// The real program with the Agent MCP package installed, driven by the official MCP TypeScript
// SDK (tools/agent-client): initialize, ping, tools/list, a call that succeeds, one that is
// refused, and a wrong code answered 401. The program runs on a virtual screen of its own with
// a temporary per-user folder and its own free port.
#include "agent/connection_file.h"
#include "gui/gui_program.h"
#include "onboarding/installed_extension.h"
#include "platform/loopback_socket.h"
#include "support/test_files.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

std::uint16_t free_port() {
    auto listener = platform::LoopbackListener::bind(0, 1);
    return listener ? listener.value().port() : 0;
}

TEST(AgentSdk, OfficialClientDrivesTheRunningProgram) {
    const fs::path client_dir = QV_AGENT_CLIENT_DIR;
    if (!fs::exists(client_dir / "node_modules" / "@modelcontextprotocol" / "sdk"))
        GTEST_SKIP() << "the MCP SDK is not installed (scripts/install-deps.sh)";
    const fs::path dir = fresh_test_dir("agent");
    const fs::path extensions = dir / "lad" / "QuellmarVorn" / "extensions";
    ASSERT_TRUE(onboarding::write_installed_extension_record(extensions, "quellmar.agent-mcp", "0.1.0-beta.2").ok());
    const std::uint16_t port = free_port();
    ASSERT_NE(port, 0);

    gui::GuiOptions options;
    options.work_dir = dir;
    options.env = {{"QV_TEST_AGENT_PORT", std::to_string(port)}};
    auto program = gui::GuiProgram::start(options);
    ASSERT_TRUE(program) << program.error();

    // Start-up made the pairing file; the bridge listens once the program runs.
    const fs::path package = extensions / "quellmar.agent-mcp";
    ASSERT_TRUE(wait_until([&] { return fs::exists(package / "connection.json"); }));
    auto pairing = agent::load_or_create_mcp_connection(package);
    ASSERT_TRUE(pairing) << pairing.error().message();
    ASSERT_TRUE(wait_until([&] { return platform::connect_loopback(port).ok(); }));

    const fs::path output = dir / "client-output.txt";
    const std::string command = "cd '" + client_dir.string() + "' && node check_bridge.mjs http://127.0.0.1:" +
                                std::to_string(port) + "/mcp " + pairing.value().token() + " > '" + output.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(output);
    const std::string printed((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(status, 0) << printed;
    EXPECT_NE(printed.find("all steps passed"), std::string::npos) << printed;
}

}  // namespace
}  // namespace qv::test
