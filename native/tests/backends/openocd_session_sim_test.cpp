// A debug session through the real openocd to the simulated STM32F4 (sim_remote_bitbang), and
// the session's errors when openocd is missing, refuses to start, dies or loses the probe.

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "backends/debug_probe/openocd_session.h"
#include "platform/process.h"
#include "platform/usb_devices.h"
#include "support/simulated_probe.h"
#include "support/test_files.h"
#include "testing/sim_environment.h"

namespace dp = qv::backends::debug_probe;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using dp::ProbeErrorKind;

namespace {

using qv::test::openocd_children;
using qv::test::SimulatedProbe;

// The serial number is plain hex digits and passes the check before the start; the last test
// copies this entry and replaces that one field.
const dp::DebugProbeEntry kStLink{"STM32 STLink", "066DFF495057717867", 0x0483, 0x374B, "interface/stlink.cfg"};

fs::path shipped_scenario() { return qv::sim::built_sim_paths().scenarios_dir / "stm32f4_remote_bitbang.json"; }

// The shipped scenario with the core in another state.
fs::path scenario_with_core(const fs::path& dir, const std::string& state) {
    // The keys must match the shipped file's layout: operator[] on a mutable nlohmann document
    // adds a missing key instead of failing, and the core would then keep its old state.
    auto doc = nlohmann::json::parse(std::ifstream(shipped_scenario()));
    doc["chains"]["stm32f4"]["devices"][1]["arm_debug_port"]["core_state"] = state;
    const fs::path file = dir / (state + ".json");
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // path is returned.
    std::ofstream(file) << doc.dump();
    return file;
}

class OpenOcdSession : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test bodies from running, so a machine without openocd
        // reports skips and not failures. OpenOcdSessionStart is a plain TEST because it needs no
        // openocd.
        if (!qv::platform::find_program("openocd")) GTEST_SKIP() << "openocd is not installed (scripts/install-deps.sh)";
    }
};

}  // namespace

TEST_F(OpenOcdSession, AttachesToTheRunningCoreAndReadsMemoryWithoutHalting) {
    // Declared before the session, the probe is destroyed after it, so the target is still there
    // while the session is torn down.
    SimulatedProbe probe(shipped_scenario());
    ASSERT_TRUE(probe.ready());
    auto session = dp::OpenOcdSession::attach(kStLink, "stm32f4x", probe.options());
    ASSERT_TRUE(session) << session.error().message();

    EXPECT_EQ(session->core_count().value(), 1u);
    EXPECT_EQ(session->core_state(0).value(), dp::CoreState::Running);
    EXPECT_EQ(session->read_words(0, 0x20000000, 2).value(), (std::vector<std::uint32_t>{0xC0FFEE00, 0x12345678}));
    EXPECT_EQ(session->read_words(0, 0xE0042000, 1).value(), std::vector<std::uint32_t>{0x10076413});
    // Across a 1 KiB boundary, which a Cortex-M4's port increments over: the words there, not
    // those at the block's start.
    EXPECT_EQ(session->read_words(0, 0x200003F8, 4).value(), (std::vector<std::uint32_t>{0, 0, 0, 0}));
    const auto first = session->read_words(0, 0x20000010, 1);
    const auto second = session->read_words(0, 0x20000010, 1);
    ASSERT_TRUE(first && second);
    EXPECT_GT(second->front(), first->front()) << "the counter word counts while the core runs";
    EXPECT_EQ(session->core_state(0).value(), dp::CoreState::Running) << "reading never halted the core";

    EXPECT_EQ(session->core_state(1).error().message(), "The target has no core 1.");
    const auto outside = session->read_words(0, 0x60000000, 1);
    ASSERT_FALSE(outside) << "outside the memory map is a bus error";
    EXPECT_EQ(outside.error().kind, ProbeErrorKind::CommandFailed);
    EXPECT_NE(outside.error().message().find("Failed to read memory"), std::string::npos) << "openocd's own words";
    EXPECT_EQ(session->read_words(0, 0x20000004, 1).value(), std::vector<std::uint32_t>{0x12345678})
        << "a refused read leaves the session usable";

    session->close();
    EXPECT_TRUE(openocd_children().empty()) << "close ends openocd";
    // The object outlives close, and a call on it then answers with an error of its own kind.
    EXPECT_EQ(session->core_count().error().kind, ProbeErrorKind::SessionClosed);
}

TEST_F(OpenOcdSession, ReportsHaltedAndSleepingCores) {
    qv::test::TempFolder dir;
    const std::pair<std::string, dp::CoreState> cases[] = {{"halted", dp::CoreState::Halted},
                                                           {"sleeping", dp::CoreState::Sleeping}};
    // The core's state is set in the scenario file, so each pass writes its own file and starts a
    // fresh simulator and session.
    for (const auto& [state, expected] : cases) {
        SimulatedProbe probe(scenario_with_core(dir.path(), state));
        ASSERT_TRUE(probe.ready());
        auto session = dp::OpenOcdSession::attach(kStLink, "stm32f4x", probe.options());
        ASSERT_TRUE(session) << session.error().message();
        EXPECT_EQ(session->core_state(0).value(), expected) << state;
    }
}

TEST_F(OpenOcdSession, OpenOcdKilledOrProbeGoneGivesAnErrorInTime) {
    for (const bool kill_openocd : {true, false}) {
        SCOPED_TRACE(kill_openocd ? "openocd killed" : "probe unplugged");
        SimulatedProbe probe(shipped_scenario());
        ASSERT_TRUE(probe.ready());
        auto options = probe.options();
        // Two requests follow the loss, so at 3 s each they may take about 6 s, inside the 10 s
        // allowed below. A longer timeout here needs a wider limit there.
        options.request_timeout = 3s;
        auto session = dp::OpenOcdSession::attach(kStLink, "stm32f4x", options);
        ASSERT_TRUE(session) << session.error().message();
        if (kill_openocd) {
            // An earlier refused read leaves its line in openocd's log; the exit must not be told with it.
            ASSERT_FALSE(session->read_words(0, 0x60000000, 1));
            EXPECT_FALSE(session->ended());
            // SIGKILL cannot be caught, so openocd leaves no last words, and the session has to
            // tell the death from the way the process ended, hence the signal number in the
            // expected message.
            for (pid_t pid : openocd_children()) kill(pid, SIGKILL);
        } else {
            probe.unplug();
        }

        const auto start = std::chrono::steady_clock::now();
        auto state = session->core_state(0);
        auto words = session->read_words(0, 0x20000000, 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        // The read has to fail in both passes, while the state query may still succeed after an
        // unplug as long as it says Unknown.
        ASSERT_FALSE(words);
        EXPECT_FALSE(words.error().message().empty());
        if (kill_openocd) {
            ASSERT_FALSE(state);
            EXPECT_EQ(state.error().message(), "OpenOCD stopped: openocd exited (signal 9)");
            EXPECT_EQ(session->ended(), "openocd exited (signal 9)");
        } else if (state) {
            EXPECT_EQ(*state, dp::CoreState::Unknown) << "openocd may still answer, but not that the core runs";
        }
        session->close();
        EXPECT_TRUE(openocd_children().empty());
    }
}

TEST(OpenOcdSessionStart, RefusesBeforeOrAsOpenOcdStarts) {
    qv::test::TempFolder scripts;
    fs::create_directories(scripts.path() / "target");
    // This stub makes stm32f4x a known core type in the test's own scripts folder, while stm32f3x,
    // which has no file there, stays unknown.
    std::ofstream(scripts.path() / "target" / "stm32f4x.cfg") << "# test\n";

    dp::SessionOptions missing;
    missing.program = scripts.path() / "no-openocd-here";
    EXPECT_EQ(dp::OpenOcdSession::attach(kStLink, "stm32f4x", missing).error().message(),
              "OpenOCD is not installed: the openocd program was not found.");

    dp::SessionOptions exits;
    // `false` exits at once, so an attach that gets as far as starting it reports that OpenOCD
    // exited; a different message shows that the refusal came earlier.
    exits.program = "false";
    exits.scripts = scripts.path();
    EXPECT_EQ(dp::OpenOcdSession::attach(kStLink, "stm32f3x", exits).error().message(),
              "The core type stm32f3x is not one of OpenOCD's target configurations.");
    EXPECT_EQ(dp::OpenOcdSession::attach(kStLink, "stm32f4x", exits).error().message(), "OpenOCD stopped: it exited.");

    // A serial number is what the USB device says of itself; openocd would read it as Tcl, so one
    // it could misread is refused before openocd starts ("false" would otherwise say it exited).
    for (const char* serial : {"066DFF[exec touch x]", "a;shutdown", "$x", "{x}", "two words", "-f"}) {
        dp::DebugProbeEntry probe = kStLink;
        probe.serial_number = serial;
        const auto refused = dp::OpenOcdSession::attach(probe, "stm32f4x", exits);
        ASSERT_FALSE(refused) << serial;
        EXPECT_EQ(refused.error().kind, ProbeErrorKind::UnsafeSerialNumber) << serial;
        EXPECT_EQ(refused.error().message(), "The probe reports the serial number \"" + std::string(serial) +
                                                 "\", which holds characters OpenOCD's configuration cannot take safely.");
    }
}
