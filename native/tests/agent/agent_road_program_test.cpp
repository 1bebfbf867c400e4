// The agent's whole road through the real program, driven by the official MCP TypeScript SDK
// (tools/agent-client/agent_road.mjs) over the simulated FT2232H and Cyclone V of
// ft2232h_timed_pins.json: adapters, connect, chain scan, BSDL and pin file, capture with a
// wait, stop, signals, reset edges, a passing and a failing timing check, .qm save and load.
// The program runs on a virtual screen of its own with a temporary per-user folder, its own
// free port and the simulated D2XX library.
#include "agent/connection_file.h"
#include "gui/gui_program.h"
#include "onboarding/installed_extension.h"
#include "platform/loopback_socket.h"
#include "support/test_files.h"
#include "support/wait_until.h"
#include "testing/sim_environment.h"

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

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

TEST(AgentRoad, ConnectScanLoadCaptureAnalyseSaveAndLoadBack) {
    const fs::path client_dir = QV_AGENT_CLIENT_DIR;
    if (!fs::exists(client_dir / "node_modules" / "@modelcontextprotocol" / "sdk"))
        GTEST_SKIP() << "the MCP SDK is not installed (scripts/install-deps.sh)";
    const fs::path dir = fresh_test_dir("agent-road");
    const fs::path extensions = dir / "lad" / "QuellmarVorn" / "extensions";
    ASSERT_TRUE(onboarding::write_installed_extension_record(extensions, "quellmar.agent-mcp", "0.1.0-beta.2").ok());
    const std::uint16_t port = free_port();
    ASSERT_NE(port, 0);

    auto env = sim::SimEnvironment::create(sim::built_sim_paths().scenarios_dir / "ft2232h_timed_pins.json", dir / "sim");
    ASSERT_TRUE(env.ok()) << env.error();
    gui::GuiOptions options;
    options.work_dir = dir;
    options.env = env->child_environment();
    options.env.push_back({"QV_TEST_USB_ROOT", env->sysfs_root().string()});
    options.env.push_back({"QV_TEST_AGENT_PORT", std::to_string(port)});
    auto program = gui::GuiProgram::start(options);
    ASSERT_TRUE(program) << program.error();

    const fs::path package = extensions / "quellmar.agent-mcp";
    ASSERT_TRUE(wait_until([&] { return fs::exists(package / "connection.json"); }));
    auto pairing = agent::load_or_create_mcp_connection(package);
    ASSERT_TRUE(pairing) << pairing.error().message();
    ASSERT_TRUE(wait_until([&] { return platform::connect_loopback(port).ok(); }));

    const fs::path fixtures = QV_TEST_FIXTURES;
    const fs::path output = dir / "client-output.txt";
    const std::string command = "cd " + quoted(client_dir) + " && node agent_road.mjs http://127.0.0.1:" +
                                std::to_string(port) + "/mcp " + pairing.value().token() + " " +
                                quoted(fixtures / "bsdl" / "5CSEMA5F31C6.bsd") + " " +
                                quoted(fixtures / "pin" / "spaceinv_DE1_SoC.pin") + " " + quoted(dir) + " > " +
                                quoted(output) + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(output);
    const std::string printed((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(status, 0) << printed;
    EXPECT_NE(printed.find("all steps passed"), std::string::npos);
    EXPECT_TRUE(program.value()->running()) << program.value()->program_output();

    // The capture only ever sampled: the board saw SAMPLE and never EXTEST.
    const sim::LogSummary log = env->read_log();
    EXPECT_EQ(log.ir_loads.count("EXTEST"), 0u);
}

}  // namespace
}  // namespace qv::test
