// The Extensions window through the real program on a virtual screen: opened from its side
// button, every package installed and removed with real clicks, its tab coming and going, and
// the official MCP TypeScript SDK client (tools/agent-client) seeing the tools follow.
#include "platform/loopback_socket.h"
#include "support/program_fixture.h"
#include "support/test_files.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

class ExtensionsProgram : public ProgramTest {
protected:
    fs::path extensions;

    // The Agent MCP package is installed before the start, so the agent can watch the others.
    void start_in(i18n::UiLanguage language) {
        if (!agent_client_installed()) GTEST_SKIP() << kAgentClientMissing;
        ProgramOptions options;
        options.dir = fresh_test_dir(language == i18n::UiLanguage::English ? "extensions" : "extensions-zh");
        options.agent = true;
        options.language = language;
        options.window.screen_height = 1600;
        start(std::move(options));
        if (HasFatalFailure()) return;
        extensions = fixture->extensions_dir();
        // Tall enough that every card of the list shows without scrolling.
        program->resize_window(1600, 1560);
    }

    // A tool window that an install opened over the catalogue, put away with its close cross
    // at the right end of its title bar.
    bool close_tool_window(std::string_view name) const {
        const auto window = program->wait_for_settled_widget(name);
        if (!window) return false;
        program->click_at(window->x1 - 14, window->y0 + 10);
        return program->wait_for("the tool window closed", [&](const gui::WidgetSnapshot& s) { return !s.widget(name); }).has_value();
    }

    // tools/list as a newly connected agent sees it.
    std::vector<std::string> tools() const {
        const ClientRun run = fixture->run_client("list_tools.mjs", {});
        std::istringstream in(run.output);
        std::vector<std::string> names;
        for (std::string line; std::getline(in, line);) names.push_back(line);
        EXPECT_EQ(run.status, 0) << "list_tools.mjs";
        return names;
    }
    static bool lists(const std::vector<std::string>& names, std::string_view tool) {
        return std::find(names.begin(), names.end(), tool) != names.end();
    }
};

struct PackageRoad {
    std::string package;  // the package id without "quellmar."
    std::string tab;      // the tab button the package adds, or empty
    std::string tool;     // an MCP tool the package adds, or empty
    std::string card = "extensions." + package;
};

const std::vector<PackageRoad> ROADS = {
    {"cpu-boundary-io", "tab.cpu", ""},
    {"waveform-compare", "", ""},
    {"waveform-converter", "", "quellmar_export_waveform"},
    {"topjtag-import", "", "quellmar_import_topjtag_project"},
    {"mcu-debug", "tab.mcu", "quellmar_mcu_status"},
    {"cpu-debug", "tab.cpu_debug", "quellmar_cpu_debug_status"},
};

TEST_F(ExtensionsProgram, EveryPackageInstallsAndRemovesWithItsTabAndTools) {
    start_in(i18n::UiLanguage::English);
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(program->click("side.extensions"));
    ASSERT_TRUE(program->wait_for_widget("extensions.window"));
    ASSERT_TRUE(program->wait_for_widget("extensions.agent-mcp.installed"));
    program->screenshot("catalogue");

    const auto before = tools();
    for (const auto& road : ROADS) {
        if (!road.tool.empty()) {
            EXPECT_FALSE(lists(before, road.tool)) << road.tool;
        }
        if (!road.tab.empty()) {
            EXPECT_FALSE(program->widgets().widget(road.tab)) << road.tab;
        }
    }

    for (const auto& road : ROADS) {
        SCOPED_TRACE(road.card);
        ASSERT_TRUE(program->click(road.card + ".install"));
        ASSERT_TRUE(program->wait_for("the card shows the package installed", [&](const gui::WidgetSnapshot& s) {
            return s.widget(road.card + ".installed") && s.widget(road.card + ".status") &&
                   (road.tab.empty() || s.widget(road.tab));
        }));
        if (!road.tool.empty()) {
            EXPECT_TRUE(lists(tools(), road.tool)) << road.tool;
        }
        EXPECT_TRUE(fs::exists(extensions / ("quellmar." + road.package) / "installed.json"));
        if (road.package == "waveform-compare") {
            ASSERT_TRUE(close_tool_window("compare.window")) << "installing the package opens its window";
        }
    }
    program->screenshot("all-installed");

    for (const auto& road : ROADS) {
        SCOPED_TRACE(road.card);
        ASSERT_TRUE(program->click(road.card + ".remove"));
        ASSERT_TRUE(program->wait_for("the card shows the package removed", [&](const gui::WidgetSnapshot& s) {
            return s.widget(road.card) && s.widget(road.card + ".install") && (road.tab.empty() || !s.widget(road.tab));
        }));
        EXPECT_FALSE(fs::exists(extensions / ("quellmar." + road.package)));
        if (!road.tool.empty()) {
            EXPECT_FALSE(lists(tools(), road.tool)) << road.tool;
        }
    }
    EXPECT_TRUE(program->widgets().widget("extensions.window")) << "Install and Remove leave the window open";

    // The MCU Debug card's open button selects its tab and closes the window.
    ASSERT_TRUE(program->click("extensions.mcu-debug.install"));
    ASSERT_TRUE(program->wait_for_widget("extensions.mcu-debug.open"));
    ASSERT_TRUE(program->click("extensions.mcu-debug.open"));
    ASSERT_TRUE(program->wait_for("the window closes", [](const gui::WidgetSnapshot& s) {
        return !s.widget("extensions.window") && s.widget("side.extensions") && s.widget("tab.mcu");
    }));
}

TEST_F(ExtensionsProgram, RemovingAgentMcpClosesThePortFromTheCard) {
    start_in(i18n::UiLanguage::TraditionalChinese);
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(program->click("side.extensions"));
    ASSERT_TRUE(program->wait_for_widget("extensions.agent-mcp.installed"));
    ASSERT_TRUE(program->click("extensions.mcu-debug.install"));
    ASSERT_TRUE(program->wait_for_widget("extensions.mcu-debug.installed"));
    program->screenshot("catalogue-zh");

    ASSERT_TRUE(program->click("extensions.agent-mcp.remove"));
    ASSERT_TRUE(program->wait_for_widget("extensions.agent-mcp.install"));
    EXPECT_FALSE(platform::connect_loopback(fixture->port()).ok());
    EXPECT_FALSE(fs::exists(extensions / "quellmar.agent-mcp"));
    program->screenshot("agent-removed-zh");

    // Installed again, the bridge answers with a new code.
    ASSERT_TRUE(program->click("extensions.agent-mcp.install"));
    ASSERT_TRUE(program->wait_for_widget("extensions.agent-mcp.installed"));
    ASSERT_TRUE(wait_until([&] { return platform::connect_loopback(fixture->port()).ok(); }));
    const std::string first_code = fixture->code();
    ASSERT_TRUE(fixture->reread_code());
    EXPECT_NE(fixture->code(), first_code);
    EXPECT_TRUE(lists(tools(), "quellmar_mcu_status"));
}

}  // namespace
}  // namespace qv::test
