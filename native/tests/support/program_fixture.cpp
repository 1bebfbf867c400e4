/*
 * Prepares a per-user folder, optional simulators and a list of environment variables, then starts
 * the real program on them and, for agent tests, waits until its bridge can be used. Each stage of
 * start() adds to the list, which is moved into the window options just before the launch, so
 * whatever the program learns from its environment must be settled by then. A failed stage returns
 * an error text and drops the half-built fixture. Later, run_client joins the port chosen before
 * the launch with the code read after it to run a node script.
 */
#include "support/program_fixture.h"

#include "agent/connection_file.h"
#include "i18n/ui_language_file.h"
#include "platform/loopback_socket.h"
#include "support/wait_until.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qv::test {

namespace fs = std::filesystem;

namespace {

// Binding port 0 lets the system pick a free port; 0 comes back when the bind fails, which start()
// reports as an error.
std::uint16_t fixture_free_port() {
    auto listener = platform::LoopbackListener::bind(0, 1);
    return listener ? listener.value().port() : 0;
}

}  // namespace

std::string shell_word(const std::string& text) {
    std::string out = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped
    // quote and reopens it: it's becomes 'it'\''s'.
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

Result<std::unique_ptr<ProgramFixture>, std::string> ProgramFixture::start(ProgramOptions options) {
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<ProgramFixture> fixture(new ProgramFixture());
    fixture->dir_ = options.dir;
    const fs::path state = options.dir / "lad" / "QuellmarVorn";
    gui::GuiOptions window = std::move(options.window);
    // Replaces whatever work_dir the caller put in the window options; env is overwritten the same
    // way before the launch.
    window.work_dir = options.dir;
    EnvVars env;

    const onboarding::FeaturePackage& bridge_package = onboarding::AGENT_MCP_PACKAGE;
    if (options.agent && !onboarding::write_installed_extension_record(fixture->extensions_dir(), bridge_package.id, bridge_package.expected_version).ok())
        return err(std::string("the Agent MCP install record could not be written"));
    for (const onboarding::FeaturePackage& package : options.packages)
        if (!onboarding::write_installed_extension_record(fixture->extensions_dir(), package.id, package.expected_version).ok())
            return err("the install record of " + std::string(package.id) + " could not be written");
    if (options.language && !i18n::store_ui_language(state / "ui-language.json", *options.language).ok())
        return err(std::string("the window language could not be stored"));

    if (!options.board.scenario.empty()) {
#ifdef QV_SIM_CAPTURE
        auto board = simulated_board(options.dir / "sim", options.board.scenario, options.board.change);
        if (!board) return err("the simulated board could not be set up: " + board.error());
        fixture->board_.emplace(std::move(board).value());
        // This assigns the whole list, so it has to come before the push_backs below, which would
        // otherwise be lost.
        if (options.board.driver_and_tools) env = board_environment(*fixture->board_);
        else env.push_back({"QV_TEST_USB_ROOT", fixture->board_->sysfs_root().string()});
        if (options.board.probe) {
            // The probe is given the board's scenario path, so the board must be in place first.
            fixture->probe_.emplace(fixture->board_->scenario_path());
            if (!fixture->probe_->ready()) return err(std::string("the simulated probe did not start"));
            env.push_back({"QV_TEST_MCU_ADAPTER_COMMANDS", fixture->probe_->adapter_commands()});
            // The way a user names a remote_bitbang server for OpenOCD to drive.
            if (options.board.openocd_remote_bitbang)
                env.push_back({"QUELLMAR_OPENOCD_REMOTE_BITBANG", "127.0.0.1:" + fixture->probe_->port()});
        }
#else
        return err(std::string("this test program is built without the simulators"));
#endif
    }
    if (options.agent) {
        // Chosen here rather than by the program, because the number goes in through the
        // environment and the fixture needs it to build the endpoint.
        fixture->port_ = fixture_free_port();
        if (fixture->port_ == 0) return err(std::string("no free loopback port"));
        env.push_back({"QV_TEST_AGENT_PORT", std::to_string(fixture->port_)});
    }
    if (!options.serial_ports.empty()) env.push_back({"QUELLMAR_EXTRA_SERIAL_PORTS", options.serial_ports});
    if (!options.preview.empty()) env.push_back({"QUELLMAR_UI_PREVIEW", options.preview});
    if (!options.open_files.empty()) env.push_back({"QV_TEST_OPEN_FILE", options.open_files});
    if (!options.save_files.empty()) env.push_back({"QV_TEST_SAVE_FILE", options.save_files});
    env.insert(env.end(), options.env.begin(), options.env.end());
    window.env = std::move(env);

    auto program = gui::GuiProgram::start(window);
    if (!program) return err("the program did not start: " + program.error());
    fixture->program_ = std::move(program.value());

    if (options.agent) {
        // Start-up writes the pairing file; the bridge listens once the program runs.
        const fs::path package = fixture->extensions_dir() / onboarding::AGENT_MCP_PACKAGE.id;
        // reread_code goes through a load-or-create call, so it must wait until the program has
        // written its own file.
        if (!wait_until([&] { return fs::exists(package / "connection.json"); }))
            return err("no connection.json in " + package.string() + "\n" + fixture->program_->program_output());
        if (auto read = fixture->reread_code(); !read) return err(read.error());
        const std::uint16_t port = fixture->port_;
        // The pairing file does not show that the bridge is listening; only a successful
        // connection does, and client scripts may run right after this returns.
        if (!wait_until([&] { return platform::connect_loopback(port).ok(); }))
            return err("the bridge never accepted a connection\n" + fixture->program_->program_output());
    }
    return fixture;
}

ProgramFixture::~ProgramFixture() = default;

fs::path ProgramFixture::extensions_dir() const { return dir_ / "lad" / "QuellmarVorn" / "extensions"; }

std::string ProgramFixture::endpoint() const { return "http://127.0.0.1:" + std::to_string(port_) + "/mcp"; }

// On failure the previous code_ stays as it was.
Status<std::string> ProgramFixture::reread_code() {
    auto pairing = agent::load_or_create_mcp_connection(extensions_dir() / onboarding::AGENT_MCP_PACKAGE.id);
    if (!pairing) return err("connection.json cannot be read: " + pairing.error().message());
    code_ = pairing.value().token();
    return Unit{};
}

#ifdef QV_AGENT_CLIENT_DIR
ClientRun ProgramFixture::run_client(const std::string& script, const std::vector<std::string>& args) const {
    const fs::path output = dir_ / (script + ".output.txt");
    // The script name is resolved in the client folder after the cd. The redirection is opened
    // after it too, so dir_ has to be absolute for the output to land where it is read back.
    std::string command = "cd " + shell_word(agent_client_dir().string()) + " && node " + shell_word(script) + " " +
                          shell_word(endpoint()) + " " + shell_word(code_);
    for (const std::string& arg : args) command += " " + shell_word(arg);
    command += " > " + shell_word(output.string()) + " 2>&1";
    ClientRun run;
    // On POSIX this is a wait status, not the bare exit code: a script that exits with 1 gives
    // 256. Zero still means success, which is what passed() tests.
    run.status = std::system(command.c_str());
    std::ifstream in(output);
    run.output.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}
#endif

}  // namespace qv::test
