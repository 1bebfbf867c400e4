#pragma once
// The whole-program tests' one start-up: the real program (its test build) on a virtual screen
// of its own (gui/gui_program.h) with a per-user folder under the test's folder, and what it
// runs over: a simulated board (the D2XX library, the TAP chain, the fake jtagconfig, quartus_stp
// and vivado, the USB tree), a simulated debug probe for its openocd, installed packages, the
// Agent MCP bridge on a free port, the answers of its file dialogs. Everything started is
// stopped when the fixture goes, the program first.
//
//   ProgramOptions options;
//   options.dir = fresh_test_dir("agent-road");
//   options.board.scenario = "ft2232h_timed_pins.json";
//   options.agent = true;
//   auto started = ProgramFixture::start(std::move(options));
//   ASSERT_TRUE(started) << started.error();
//   const ClientRun run = started.value()->run_client("agent_road.mjs", {...});
//
// The simulators exist only in test programs built with them (QV_SIM_CAPTURE); the agent's
// client scripts need QV_AGENT_CLIENT_DIR. Both come with qv_add_program_test.

#include "base/result.h"
#include "gui/gui_program.h"
#include "i18n/ui_language.h"
#include "onboarding/installed_extension.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef QV_SIM_CAPTURE
#include "support/simulated_board.h"
#include "support/simulated_probe.h"
#endif

namespace qv::test {

using EnvVars = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char* kAgentClientMissing = "the MCP SDK is not installed (scripts/install-deps.sh)";

#ifdef QV_AGENT_CLIENT_DIR
inline std::filesystem::path agent_client_dir() { return QV_AGENT_CLIENT_DIR; }
inline bool agent_client_installed() {
    return std::filesystem::exists(agent_client_dir() / "node_modules" / "@modelcontextprotocol" / "sdk");
}
#endif

// A text as one word of a POSIX shell command line.
std::string shell_word(const std::string& text);

// What one client script did: its exit status and everything it printed.
struct ClientRun {
    int status = -1;
    std::string output;
    bool passed() const { return status == 0 && output.find("all steps passed") != std::string::npos; }
};

// Which simulated board the program runs over.
struct SimulatedBoard {
    std::string scenario;                                 // a shipped scenario's file name; empty: none
    std::function<void(nlohmann::json&)> change;          // changes to the scenario before it is set up
    bool driver_and_tools = true;                         // false: the program sees only the USB tree
    bool probe = false;                                   // sim_remote_bitbang serving the scenario's probe
    bool openocd_remote_bitbang = false;                  // ... also listed as OpenOCD's remote_bitbang adapter
};

struct ProgramOptions {
    std::filesystem::path dir;  // the test's folder: the per-user folder (lad/), the simulators (sim/), output
    SimulatedBoard board;
    bool agent = false;         // the Agent MCP package, a free port, and a bridge that accepts connections
    std::vector<onboarding::FeaturePackage> packages;  // other packages installed before the start
    std::optional<i18n::UiLanguage> language;                   // the stored window language
    std::string open_files;     // what the open dialogs answer, paths joined by ':'
    std::string save_files;     // ... and the save dialogs
    std::string preview;        // QUELLMAR_UI_PREVIEW: a page, window or recording shown at start
    std::string serial_ports;   // extra serial ports the Terminal lists (a pty board's path)
    EnvVars env;                // anything else the program is started with
    gui::GuiOptions window;     // the screen and the window (its work_dir and env are set from the above)
};

class ProgramFixture {
public:
    // Sets up what `options` asks for, starts the program and waits for its window (and, with the
    // agent, for its connection file and bridge).
    static Result<std::unique_ptr<ProgramFixture>, std::string> start(ProgramOptions options);
    ~ProgramFixture();
    ProgramFixture(const ProgramFixture&) = delete;
    ProgramFixture& operator=(const ProgramFixture&) = delete;

    gui::GuiProgram& program() { return *program_; }
    const gui::GuiProgram& program() const { return *program_; }
    const std::filesystem::path& dir() const { return dir_; }
    // The per-user folder's packages (lad/QuellmarVorn/extensions).
    std::filesystem::path extensions_dir() const;

#ifdef QV_SIM_CAPTURE
    sim::SimEnvironment& board() { return *board_; }
    const sim::SimEnvironment& board() const { return *board_; }
    SimulatedProbe& probe() { return *probe_; }
#endif

    // The Agent MCP bridge.
    std::uint16_t port() const { return port_; }
    const std::string& code() const { return code_; }
    std::string endpoint() const;
    // Reads the access code again from the connection file (a reinstall writes a new one).
    Status<std::string> reread_code();
#ifdef QV_AGENT_CLIENT_DIR
    // Runs `node <script> <endpoint> <code> <args...>` in the client folder.
    ClientRun run_client(const std::string& script, const std::vector<std::string>& args) const;
#endif

private:
    ProgramFixture() = default;

    std::filesystem::path dir_;
#ifdef QV_SIM_CAPTURE
    std::optional<sim::SimEnvironment> board_;
    std::optional<SimulatedProbe> probe_;
#endif
    std::uint16_t port_ = 0;
    std::string code_;
    std::unique_ptr<gui::GuiProgram> program_;  // last, so that it ends before what it runs over
};

// A GoogleTest fixture for tests that start the program in SetUp or part-way: start() fails the
// test when the program does not come up, and `program` is the running program after it.
class ProgramTest : public ::testing::Test {
protected:
    void start(ProgramOptions options) {
        auto started = ProgramFixture::start(std::move(options));
        ASSERT_TRUE(started) << started.error();
        fixture = std::move(started.value());
        program = &fixture->program();
    }

    std::unique_ptr<ProgramFixture> fixture;
    gui::GuiProgram* program = nullptr;
};

}  // namespace qv::test
