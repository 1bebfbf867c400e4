// The MCU road in the real program, on the real openocd driving the simulated STM32F4 over
// remote_bitbang: the operator picks the core type, confirms and connects in the MCU tab, sees
// core 0 running and reads words that match the scenario (and a counter that counts); bad
// addresses are refused with their texts; a probe that vanishes and an openocd that is killed
// leave the window answering and the session closable. The same session read by the official
// MCP SDK client through quellmar_mcu_status and quellmar_mcu_read_memory.
#include "support/program_fixture.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using gui::GuiProgram;
using gui::WidgetSnapshot;

constexpr double kConnected = 3;  // McuTargetCase::Connected
constexpr double kRunning = 0;    // McuCoreState::Running

// The MCU package and the simulated STM32F4's probe, for a program in `dir`: the program sees the
// probe's USB tree and reaches it through openocd's remote_bitbang driver.
ProgramOptions mcu_bench(const fs::path& dir) {
    ProgramOptions options;
    options.dir = dir;
    options.board.scenario = "stm32f4_remote_bitbang.json";
    options.board.driver_and_tools = false;
    options.board.probe = true;
    options.packages = {onboarding::MCU_DEBUG_PACKAGE};
    return options;
}

std::optional<double> value(const WidgetSnapshot& s, std::string_view name) { return s.value(name); }

bool logged(const WidgetSnapshot& s, std::string_view line) { return std::find(s.log.begin(), s.log.end(), line) != s.log.end(); }
bool logged_a_line_starting(const WidgetSnapshot& s, std::string_view start) {
    return std::any_of(s.log.begin(), s.log.end(), [&](const std::string& line) { return line.starts_with(start); });
}

// Opens the core-type list and scrolls it until `name` shows, then picks it.
bool choose_core_type(const GuiProgram& program, const std::string& name) {
    if (!program.click("mcu.chip")) return false;
    const std::string entry = "mcu.chip-entry." + name;
    for (int turn = 0; turn < 400; ++turn) {
        const WidgetSnapshot s = program.widgets();
        const auto list = s.widget("mcu.chip-list");
        const auto item = s.widget(entry);
        if (list && item && item->y0 >= list->y0 && item->y1 <= list->y1) return program.click(entry);
        if (list) program.wheel(list->centre_x(), list->centre_y(), item && item->y1 < list->y0 ? 3 : -3);
        program.wait_for_frames(2);
    }
    ADD_FAILURE() << "the core type " << name << " never came into view";
    return false;
}

// The operator's road to a connected session: the tab, the core type, Connect… and the confirmation.
void connect_in_the_window(const GuiProgram& program) {
    ASSERT_TRUE(program.click("tab.mcu"));
    ASSERT_TRUE(program.wait_for("the probe listed on first display", [](const WidgetSnapshot& s) {
        return value(s, "mcu.session") == 1.0;  // NotConnected: probes are listed
    }));
    ASSERT_TRUE(choose_core_type(program, "stm32f4x"));
    ASSERT_TRUE(program.click("mcu.connect"));
    ASSERT_TRUE(program.wait_for_settled_widget("mcu.dialog.connect"));
    program.screenshot("mcu-confirm");
    ASSERT_TRUE(program.click("mcu.dialog.connect"));
    const auto connected = program.wait_for(
        "core 0 running after the connect",
        [](const WidgetSnapshot& s) { return value(s, "mcu.session") == kConnected && value(s, "mcu.core-state") == kRunning; },
        std::chrono::seconds(60));
    ASSERT_TRUE(connected);
    EXPECT_TRUE(logged(*connected, "MCU debug: connecting STM32 STLink · 066DFF495057717867 as stm32f4x; the CPU halts briefly."));
}

void type_address(const GuiProgram& program, std::string_view text) {
    ASSERT_TRUE(program.click("mcu.address"));
    program.wait_for_frames(3);
    program.key("ctrl+a");
    program.type_text(text);
}

class McuRoad : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::find_program("openocd")) GTEST_SKIP() << "openocd is not installed (scripts/install-deps.sh)";
    }
};

TEST_F(McuRoad, TheOperatorConnectsReadsAndSurvivesAVanishingProbeAndAKilledOpenocd) {
    const fs::path dir = fresh_test_dir("mcu-window");
    auto bench = ProgramFixture::start(mcu_bench(dir));
    ASSERT_TRUE(bench) << bench.error();
    GuiProgram& program = bench.value()->program();
    SimulatedProbe& probe = bench.value()->probe();

    connect_in_the_window(program);
    // 16 words at the default address: the scenario's words and its counter.
    ASSERT_TRUE(program.click("mcu.read"));
    auto read = program.wait_for("the memory grid", [](const WidgetSnapshot& s) { return value(s, "mcu.memory-words") == 16; });
    ASSERT_TRUE(read);
    EXPECT_EQ(value(*read, "mcu.memory-word.0"), 0xC0FFEE00u);
    EXPECT_EQ(value(*read, "mcu.memory-word.1"), 0x12345678u);
    const double counter = value(*read, "mcu.memory-word.4").value_or(-1);
    program.screenshot("mcu-connected");

    // One word (typed into the Words field), and Enter in the Address field reads as Read does:
    // the counter, which has counted.
    const auto words = program.wait_for_settled_widget("mcu.words");
    ASSERT_TRUE(words);
    program.modified_click_at(words->centre_x(), words->centre_y(), "ctrl");  // the field turns into a text field
    program.wait_for_frames(3);
    program.key("ctrl+a");
    program.type_text("1");
    program.hold_key("Return");
    ASSERT_TRUE(program.wait_for("one word to read", [](const WidgetSnapshot& s) { return value(s, "mcu.words") == 1; }));
    type_address(program, "0x2000_0010");
    program.hold_key("Return");
    read = program.wait_for("a one-word read of the counter", [&](const WidgetSnapshot& s) {
        return value(s, "mcu.memory-words") == 1 && value(s, "mcu.memory-word.0") != counter;
    });
    ASSERT_TRUE(read);

    // Refusals land in the red line; the grid keeps the last read.
    for (const char* bad : {"0x20000002", "abc"}) {
        type_address(program, bad);
        ASSERT_TRUE(program.click("mcu.read"));
        EXPECT_TRUE(program.wait_for(std::string("the refusal of ") + bad, [](const WidgetSnapshot& s) {
            return s.widget("mcu.message").has_value() && value(s, "mcu.memory-words") == 1;
        }));
    }
    program.screenshot("mcu-refused");

    // openocd killed mid-session: the session ends with openocd's exit as its reason, the card
    // says so instead of a running core 0, and the window still answers.
    const auto openocd = openocd_serving(probe);
    ASSERT_EQ(openocd.size(), 1u);
    ::kill(openocd.front(), SIGKILL);
    EXPECT_TRUE(program.wait_for("the session ended by openocd's exit", [](const WidgetSnapshot& s) {
        return value(s, "mcu.session") == 4.0 && logged(s, "MCU debug session ended: openocd exited (signal 9)");
    }));
    program.screenshot("mcu-openocd-exited");
    ASSERT_TRUE(program.click("mcu.disconnect"));
    EXPECT_TRUE(program.wait_for("the closed session", [](const WidgetSnapshot& s) {
        return logged(s, "MCU debug session closed.") && !s.value("mcu.memory-words") && value(s, "mcu.session") == 1.0;
    }));

    // A new session, then the probe vanishes: the read fails in time and Disconnect still closes.
    // openocd may notice the vanished probe first and exit (it aborts): the session then ends with
    // that reason on the card, and Read is no longer offered.
    ASSERT_TRUE(program.click("mcu.connect"));
    ASSERT_TRUE(program.click("mcu.dialog.connect"));
    ASSERT_TRUE(program.wait_for("connected again", [](const WidgetSnapshot& s) { return value(s, "mcu.session") == kConnected; },
                                 std::chrono::seconds(60)));
    probe.unplug();
    ASSERT_TRUE(program.click("mcu.read"));
    EXPECT_TRUE(program.wait_for("the read after the probe vanished", [](const WidgetSnapshot& s) {
        const bool read_failed = s.widget("mcu.message").has_value();
        const bool openocd_ended = value(s, "mcu.session") == 4.0 && logged_a_line_starting(s, "MCU debug session ended: openocd exited");
        return read_failed || openocd_ended;
    }));
    ASSERT_TRUE(program.click("mcu.disconnect"));
    EXPECT_TRUE(program.wait_for("closed after the probe vanished",
                                 [](const WidgetSnapshot& s) { return value(s, "mcu.session") == 1.0; }));
    EXPECT_TRUE(openocd_serving(probe).empty()) << "closing ended openocd";
    EXPECT_TRUE(program.running()) << program.program_output();
}

TEST_F(McuRoad, TheSdkClientReadsTheSessionTheOperatorOpened) {
    if (!agent_client_installed()) GTEST_SKIP() << kAgentClientMissing;
    const fs::path dir = fresh_test_dir("mcu-agent");
    ProgramOptions options = mcu_bench(dir);
    options.agent = true;
    auto agent = ProgramFixture::start(std::move(options));
    ASSERT_TRUE(agent) << agent.error();
    GuiProgram& program = agent.value()->program();

    ClientRun run = agent.value()->run_client("mcu_road.mjs", {"before-connect"});
    EXPECT_TRUE(run.passed()) << run.output;
    connect_in_the_window(program);
    run = agent.value()->run_client("mcu_road.mjs", {"connected"});
    EXPECT_TRUE(run.passed()) << run.output;
    EXPECT_TRUE(program.wait_for("the agent's read in the tab's grid",
                                 [](const WidgetSnapshot& s) { return value(s, "mcu.memory-words") == 4; }));

    for (pid_t pid : openocd_serving(agent.value()->probe())) ::kill(pid, SIGKILL);
    run = agent.value()->run_client("mcu_road.mjs", {"openocd-killed"});
    EXPECT_TRUE(run.passed()) << run.output;
    EXPECT_TRUE(program.running()) << program.program_output();
}

}  // namespace
}  // namespace qv::test
