// The Agent tab and the screenshot report through the real program on a virtual screen, with
// the Agent MCP package installed, its own free port and the official MCP TypeScript SDK as the
// agent (tools/agent-client): the report tool and the wait tool until the PNG is written, also
// with a window over the panel; and a message typed into the Agent tab that the agent reads and
// answers.
#include "app/view/agent_mcp_card.h"
#include "gui/waveform_screen.h"
#include "support/program_fixture.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A shell command's exit status and what it printed.
std::pair<int, std::string> run_shell(const std::string& command, const fs::path& output) {
    const int status = std::system((command + " > " + quoted(output) + " 2>&1").c_str());
    std::ifstream in(output);
    return {status, std::string((std::istreambuf_iterator<char>(in)), {})};
}

class AgentProgram : public ProgramTest {
protected:
    fs::path dir;

    void SetUp() override {
        if (!agent_client_installed()) GTEST_SKIP() << kAgentClientMissing;
        dir = fresh_test_dir("agent-tab");
        start({.dir = dir, .agent = true});
    }

    std::pair<int, std::string> node(const std::string& script, const std::vector<std::string>& args) {
        ClientRun run = fixture->run_client(script, args);
        return {run.status, std::move(run.output)};
    }
};

TEST_F(AgentProgram, ScreenshotReportWritesThePanelAsRgbaPngAtItsCropSize) {
    const fs::path recording = gui::write_edge_recording(dir);
    fs::create_directories(dir / "reports");
    const fs::path png = dir / "reports" / "waveform.png";
    const auto [status, printed] = node("screenshot_report.mjs", {recording.string(), png.string()});
    ASSERT_EQ(status, 0) << printed << program->program_output();
    ASSERT_NE(printed.find("all steps passed"), std::string::npos) << printed;

    // The crop is the waveform panel as the window laid it out (one pixel per point here).
    const auto panel = program->wait_for_widget("waveform.body");
    ASSERT_TRUE(panel);
    std::smatch size;
    ASSERT_TRUE(std::regex_search(printed, size, std::regex("image (\\d+) (\\d+)")));
    EXPECT_EQ(std::stoi(size[1]), static_cast<int>(std::ceil(panel->x1) - std::floor(panel->x0)));
    EXPECT_EQ(std::stoi(size[2]), static_cast<int>(std::ceil(panel->y1) - std::floor(panel->y0)));

    const auto [check_status, check] = run_shell("pngcheck -v " + quoted(png), dir / "pngcheck.txt");
    EXPECT_EQ(check_status, 0) << check;
    // 8 bits per channel, colour type 6, at the panel's size.
    EXPECT_NE(check.find(std::string(size[1]) + " x " + std::string(size[2]) + " image, 32-bit RGB+alpha, non-interlaced"),
              std::string::npos)
        << check;
    EXPECT_EQ(std::regex_search(check, std::regex("chunk (?!IHDR|IDAT|IEND)")), false) << check;
    // Kept beside the test's output for a person to look at.
    program->screenshot("after-report");
}

// A screenshot shows whatever lies over the panel: the report waits for the window to close.
TEST_F(AgentProgram, ScreenshotReportWaitsForAWindowOverThePanel) {
    const fs::path recording = gui::write_edge_recording(dir);
    const fs::path png = dir / "covered.png";
    ASSERT_TRUE(program->click("side.extensions"));
    ASSERT_TRUE(program->wait_for_widget("extensions.window"));
    const auto [status, printed] = node("covered_report.mjs", {"request", recording.string(), png.string(), "Extensions"});
    ASSERT_EQ(status, 0) << printed << program->program_output();
    program->screenshot("report-waits-under-extensions");

    ASSERT_TRUE(program->click("side.extensions.selected"));
    const auto [finish_status, finished] = node("covered_report.mjs", {"finish", png.string()});
    ASSERT_EQ(finish_status, 0) << finished << program->program_output();
}

TEST_F(AgentProgram, AgentTabShowsTheConnectionAndAComposedMessageRoundTrips) {
    ASSERT_TRUE(program->click("tab.agent"));
    ASSERT_TRUE(program->wait_for_widget("agent.server-running"));
    ASSERT_TRUE(program->wait_for_widget("agent.not-connected"));
    ASSERT_TRUE(program->wait_for_widget("agent.transcript-empty"));

    auto hello = node("ai_debug_round.mjs", {"hello"});
    ASSERT_EQ(hello.first, 0) << hello.second;
    ASSERT_TRUE(program->wait_for_widget("agent.connected"));

    const std::string question = "KEY0 stays low after reset";
    ASSERT_TRUE(program->click("agent.message"));
    program->type_text(question);
    // Send rather than Enter: ImGui 1.86 can miss a key pressed and released between two frames.
    ASSERT_TRUE(program->click("agent.send"));
    ASSERT_TRUE(program->wait_for("the message is queued", [](const gui::WidgetSnapshot& s) {
        return s.value("agent.messages") == 1.0 && s.value("agent.awaiting-reply") == 1.0;
    }));

    // One long paragraph, as agents answer (up to the reply's 4096 bytes): it wraps inside the box,
    // which grows to hold it all (some 30 rows; unwrapped, the box kept its 14 rows, about 230
    // points, and cut the line off at its edge).
    std::string answer = "Check the pull-up on KEY0 and the reset line.";
    while (answer.size() < 3900) answer += " Check the pull-up on KEY0 and the reset line.";
    auto reply = node("ai_debug_round.mjs", {"reply", question, answer});
    ASSERT_EQ(reply.first, 0) << reply.second;
    const auto shown = program->wait_for("the reply is shown", [](const gui::WidgetSnapshot& s) {
        return s.value("agent.messages") == 2.0 && s.value("agent.awaiting-reply") == 0.0 && s.widget("agent.transcript");
    });
    ASSERT_TRUE(shown);
    EXPECT_GT(shown->widget("agent.transcript")->height(), 320.0f);
    program->screenshot("agent-tab");

    // Clearing empties the conversation; the bridge keeps running.
    ASSERT_TRUE(program->click("agent.clear"));
    ASSERT_TRUE(program->wait_for("the conversation is cleared", [](const gui::WidgetSnapshot& s) {
        return s.value("agent.messages") == 0.0 && s.widget("agent.transcript-empty") && s.widget("agent.server-running");
    }));
}

// The Other MCP client's connection test as a user runs it, pasted into a shell on this
// computer: the bridge answers the request with its tool list.
TEST_F(AgentProgram, TheCopiedCurlConnectionTestListsTheTools) {
    if (std::system("command -v curl > /dev/null 2>&1") != 0) GTEST_SKIP() << "curl is not installed";
    const auto [status, printed] = run_shell(app::view::curl_connection_test(fixture->port(), fixture->code()), dir / "curl.txt");
    EXPECT_EQ(status, 0) << printed;
    EXPECT_NE(printed.find("quellmar_status"), std::string::npos) << printed;
}

}  // namespace
}  // namespace qv::test
