#pragma once
// The real program with the Agent MCP package installed, ready for an agent: it runs on a virtual
// screen of its own (gui/gui_program.h) with a temporary per-user folder and its own free port,
// and the access code is read from the connection file it wrote at start-up. A test then runs a
// script of tools/agent-client (the official MCP TypeScript SDK) against it.
//
//   if (!agent_client_installed()) GTEST_SKIP() << kAgentClientMissing;
//   const auto dir = fresh_test_dir("agent");
//   auto agent = AgentProgram::start(dir, {});
//   ASSERT_TRUE(agent) << agent.error();
//   const ClientRun run = agent.value()->run_client("check_bridge.mjs", {});
//   EXPECT_TRUE(run.passed()) << run.output;
//
// Needs QV_AGENT_CLIENT_DIR (the client folder) from the test target.

#include "agent/connection_file.h"
#include "base/result.h"
#include "gui/gui_program.h"
#include "onboarding/installed_extension.h"
#include "platform/loopback_socket.h"
#include "support/wait_until.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {

inline constexpr const char* kAgentClientMissing = "the MCP SDK is not installed (scripts/install-deps.sh)";

inline std::filesystem::path agent_client_dir() { return QV_AGENT_CLIENT_DIR; }

inline bool agent_client_installed() {
    return std::filesystem::exists(agent_client_dir() / "node_modules" / "@modelcontextprotocol" / "sdk");
}

// A text as one word of a POSIX shell command line.
inline std::string shell_word(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// What one client script did: its exit status and everything it printed.
struct ClientRun {
    int status = -1;
    std::string output;
    bool passed() const { return status == 0 && output.find("all steps passed") != std::string::npos; }
};

class AgentProgram {
public:
    // Installs the package record under `dir`, starts the program with `env` added, and waits
    // until it has written its connection file and its bridge accepts connections.
    static Result<std::unique_ptr<AgentProgram>, std::string> start(const std::filesystem::path& dir,
                                                                    std::vector<std::pair<std::string, std::string>> env) {
        namespace fs = std::filesystem;
        const fs::path extensions = dir / "lad" / "QuellmarVorn" / "extensions";
        if (!onboarding::write_installed_extension_record(extensions, "quellmar.agent-mcp", "0.1.0-beta.2").ok())
            return err(std::string("the Agent MCP install record could not be written"));
        std::unique_ptr<AgentProgram> agent(new AgentProgram());
        agent->dir_ = dir;
        agent->port_ = free_port();
        if (agent->port_ == 0) return err(std::string("no free loopback port"));

        gui::GuiOptions options;
        options.work_dir = dir;
        options.env = std::move(env);
        options.env.push_back({"QV_TEST_AGENT_PORT", std::to_string(agent->port_)});
        auto program = gui::GuiProgram::start(options);
        if (!program) return err("the program did not start: " + program.error());
        agent->program_ = std::move(program.value());

        // Start-up writes the pairing file; the bridge listens once the program runs.
        const fs::path package = extensions / "quellmar.agent-mcp";
        if (!wait_until([&] { return fs::exists(package / "connection.json"); }))
            return err("no connection.json in " + package.string() + "\n" + agent->program_->program_output());
        auto pairing = agent::load_or_create_mcp_connection(package);
        if (!pairing) return err("connection.json cannot be read: " + pairing.error().message());
        agent->code_ = pairing.value().token();
        if (!wait_until([&] { return platform::connect_loopback(agent->port_).ok(); }))
            return err("the bridge never accepted a connection\n" + agent->program_->program_output());
        return agent;
    }

    // Runs `node <script> <endpoint> <code> <args...>` in the client folder.
    ClientRun run_client(const std::string& script, const std::vector<std::string>& args) const {
        const std::filesystem::path output = dir_ / (script + ".output.txt");
        std::string command = "cd " + shell_word(agent_client_dir().string()) + " && node " + shell_word(script) + " " +
                              shell_word(endpoint()) + " " + shell_word(code_);
        for (const std::string& arg : args) command += " " + shell_word(arg);
        command += " > " + shell_word(output.string()) + " 2>&1";
        ClientRun run;
        run.status = std::system(command.c_str());
        std::ifstream in(output);
        run.output.assign(std::istreambuf_iterator<char>(in), {});
        return run;
    }

    std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(port_) + "/mcp"; }
    std::uint16_t port() const { return port_; }
    const std::string& code() const { return code_; }
    const std::filesystem::path& dir() const { return dir_; }
    gui::GuiProgram& program() { return *program_; }

private:
    AgentProgram() = default;

    static std::uint16_t free_port() {
        auto listener = platform::LoopbackListener::bind(0, 1);
        return listener ? listener.value().port() : 0;
    }

    std::filesystem::path dir_;
    std::uint16_t port_ = 0;
    std::string code_;
    std::unique_ptr<gui::GuiProgram> program_;
};

}  // namespace qv::test
