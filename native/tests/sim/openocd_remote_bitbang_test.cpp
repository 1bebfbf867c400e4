// The real openocd drives the simulated STM32F4 through the remote_bitbang front end, and a test
// talks to openocd over its Tcl port (the only port it opens, on loopback), as the product will.

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/loopback_socket.h"
#include "platform/process.h"
#include "support/test_files.h"
#include "support/wait_until.h"
#include "testing/sim_environment.h"

using namespace qv::sim;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The first line a child prints, within the deadline.
std::string first_line(qv::platform::ChildProcess& child, std::chrono::milliseconds deadline) {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + deadline;
    // The deadline is checked between polls of at most 100 ms, so the wait can run over by about
    // that much. A timed-out or interrupted poll goes back to this check. End of file or a read
    // error leaves the loop with whatever has arrived so far.
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd p{child.stdout_pipe().get(), POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        const ssize_t n = read(p.fd, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    // Without a newline, find gives npos and substr returns the whole text, so a child that dies
    // early yields its partial output, which the caller quotes in its failure. Bytes read after
    // the newline are dropped.
    return text.substr(0, text.find('\n'));
}

// Binding port 0 makes the system pick an unused port. The listener closes on return, which is
// what allows openocd to bind the same number afterwards; 0 means the bind failed.
std::uint16_t free_loopback_port() {
    auto listener = qv::platform::LoopbackListener::bind(0, 1);
    return listener ? listener->port() : 0;
}

// openocd's Tcl port: a command and its reply each end with 0x1A.
class TclClient {
public:
    // A failed attempt leaves stream_ untouched, so this can be called again and again while
    // openocd is still starting.
    bool connect(std::uint16_t port) {
        auto s = qv::platform::connect_loopback(port);
        if (!s) return false;
        stream_.emplace(std::move(*s));
        return true;
    }
    // Needs an earlier successful connect. Failures come back as marker text instead of an
    // exception, so a comparison in a test fails and prints the marker along with whatever part of
    // the reply had arrived.
    std::string command(const std::string& text) {
        if (!stream_->send_all(text + '\x1a')) return "<send failed>";
        std::string reply;
        char buf[4096];
        // A reply may arrive in several pieces, and it is complete once the buffer ends with 0x1A.
        // The 30 s limit applies to each receive, not to the whole reply.
        while (reply.empty() || reply.back() != '\x1a') {
            auto r = stream_->recv_within(buf, 30s);
            if (r.outcome != qv::platform::RecvOutcome::Bytes) return reply + "<no reply>";
            reply.append(buf, r.size);
        }
        // Removes the terminator, so a command that prints nothing returns an empty string, as the
        // check on "init" expects.
        reply.pop_back();
        return reply;
    }

private:
    std::optional<qv::platform::LoopbackStream> stream_;
};

// sim_remote_bitbang over a scenario, and openocd on it with the probe's target configuration.
class OpenOcdOnSimulator {
public:
    // Starts the simulator first, because openocd needs its port number on the command line. A
    // step that fails records a test failure and returns with ready_ still false; a constructor
    // cannot use ASSERT macros, so each test asserts ready() before sending commands.
    explicit OpenOcdOnSimulator(const fs::path& scenario_file) {
        qv::platform::SpawnOptions sim;
        sim.program = built_sim_paths().remote_bitbang;
        // Port 0 leaves the choice to the front end, which reports the real port in its first
        // output line.
        sim.args = {"--scenario", scenario_file.string(), "--port", "0"};
        auto sim_child = qv::platform::ChildProcess::spawn(sim);
        if (!sim_child) {
            ADD_FAILURE() << "cannot start the front end";
            return;
        }
        sim_.emplace(std::move(*sim_child));
        const std::string line = first_line(*sim_, 30s);
        const std::string prefix = "listening 127.0.0.1:";
        if (line.rfind(prefix, 0) != 0) {
            ADD_FAILURE() << "front end said '" << line << "'";
            return;
        }
        auto scenario = load_scenario_file(scenario_file);
        const std::string target = scenario ? scenario->debug_probes.at(0).openocd_target : "";
        const std::uint16_t tcl_port = free_loopback_port();
        qv::platform::SpawnOptions ocd;
        ocd.program = "openocd";
        // openocd handles these options in order: the adapter and transport must be chosen before
        // the target file, which builds on them, is read.
        ocd.args = {"-c", "adapter driver remote_bitbang; remote_bitbang port " + line.substr(prefix.size()) +
                              "; remote_bitbang host 127.0.0.1; transport select jtag",
                    "-c", "bindto 127.0.0.1; gdb_port disabled; telnet_port disabled; tcl_port " + std::to_string(tcl_port),
                    "-f", target};
        auto ocd_child = qv::platform::ChildProcess::spawn(ocd);
        if (!ocd_child) {
            ADD_FAILURE() << "cannot start openocd";
            return;
        }
        openocd_.emplace(std::move(*ocd_child));
        // The wait ends on a connection or as soon as openocd exits, so a bad configuration does
        // not use up the whole timeout. The second try_wait tells the two apart.
        if (!qv::test::wait_until([&] { return tcl_.connect(tcl_port) || openocd_->try_wait(); }) || openocd_->try_wait())
            ADD_FAILURE() << "openocd's Tcl port never opened";
        else
            ready_ = true;
    }
    // Asks openocd to shut down only if the Tcl connection was made, then gives it up to 10 s to
    // exit before the members are destroyed.
    ~OpenOcdOnSimulator() {
        if (ready_) tcl_.command("shutdown");
        if (openocd_) openocd_->wait_until(std::chrono::steady_clock::now() + 10s);
    }

    bool ready() const { return ready_; }
    std::string command(const std::string& text) { return tcl_.command(text); }

private:
    // Members are destroyed in reverse order: the Tcl client, then openocd, then the simulator, so
    // openocd never outlives its connection's other end.
    std::optional<qv::platform::ChildProcess> sim_;
    std::optional<qv::platform::ChildProcess> openocd_;
    TclClient tcl_;
    bool ready_ = false;
};

// Takes the first word only: "0x20000000: c0ffee00 12345678" gives 0xC0FFEE00. A reply without a
// word, such as "<no reply>", gives 0xDEADDEAD, which matches none of the expected values.
std::uint32_t word_of(const std::string& mdw_reply) {
    std::smatch m;
    static const std::regex kWord(R"(0x[0-9a-f]+: ([0-9a-f]{8}))");
    return std::regex_search(mdw_reply, m, kWord) ? static_cast<std::uint32_t>(std::stoul(m[1], nullptr, 16)) : 0xDEADDEAD;
}

fs::path shipped_scenario() { return built_sim_paths().scenarios_dir / "stm32f4_remote_bitbang.json"; }

}  // namespace

class OpenOcdRemoteBitbang : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so a machine without openocd reports
        // skipped tests, not failures.
        if (!qv::platform::find_program("openocd")) GTEST_SKIP() << "openocd is not installed (scripts/install-deps.sh)";
    }
};

TEST_F(OpenOcdRemoteBitbang, ExaminesTheRunningCoreAndReadsMemoryWithoutHalting) {
    OpenOcdOnSimulator ocd(shipped_scenario());
    ASSERT_TRUE(ocd.ready());
    EXPECT_EQ(ocd.command("init"), "");
    const std::string targets = ocd.command("targets");
    EXPECT_NE(targets.find("stm32f4x.cpu"), std::string::npos) << targets;
    EXPECT_NE(targets.find("running"), std::string::npos) << targets;
    EXPECT_EQ(ocd.command("[target current] was_examined"), "1");
    EXPECT_EQ(ocd.command("[target current] curstate"), "running");

    EXPECT_EQ(ocd.command("mdw 0x20000000 2"), "0x20000000: c0ffee00 12345678 \n");
    EXPECT_EQ(word_of(ocd.command("mdw 0xE0042000")), 0x10076413u) << "DBGMCU_IDCODE";
    // Two reads of the same address must differ and rise. If both failed, both would be 0xDEADDEAD
    // and the strict comparison would still fail.
    const std::uint32_t first = word_of(ocd.command("mdw 0x20000010"));
    const std::uint32_t second = word_of(ocd.command("mdw 0x20000010"));
    EXPECT_GT(second, first) << "the counter word counts while the core runs";
    EXPECT_EQ(ocd.command("[target current] curstate"), "running") << "reading memory never halted the core";
}

TEST_F(OpenOcdRemoteBitbang, ReportsAHaltedCoreAndItsRegistersAndLetsItRun) {
    const qv::test::TempFolder folder;
    const fs::path& dir = folder.path();
    std::ifstream in(shipped_scenario());
    std::stringstream text;
    text << in.rdbuf();
    std::string json = text.str();
    // 23 is the length of the replaced text: 12 for the quoted key, 2 for the colon and space, 9
    // for the quoted value. If the scenario's spacing or state changes, find returns npos and
    // replace throws, so the test cannot go on with a running core.
    json.replace(json.find("\"core_state\": \"running\""), 23, "\"core_state\": \"halted\"");
    // Relative paths in the copy would resolve from dir: the shipped scenario has none.
    std::ofstream(dir / "halted.json") << json;

    OpenOcdOnSimulator ocd(dir / "halted.json");
    ASSERT_TRUE(ocd.ready());
    ocd.command("init");
    EXPECT_EQ(ocd.command("[target current] curstate"), "halted");
    EXPECT_EQ(ocd.command("reg pc"), "pc (/32): 0x08000100\n");
    // The core starts halted here, so "running" afterwards can only come from the resume.
    ocd.command("resume");
    EXPECT_EQ(ocd.command("[target current] curstate"), "running");
    fs::remove_all(dir);
}
