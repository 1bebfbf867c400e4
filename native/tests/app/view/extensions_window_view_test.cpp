// The Extensions window's rules: list height, text column, state labels and the open-a-tab
// requests.
#include "app/view/extensions_window.h"

#include <gtest/gtest.h>

namespace qv::app::view {
namespace {

// At height 300, 300 - 180 = 120 is raised to the lower bound of 240.
TEST(ExtensionsWindowView, ListHeightAndTextColumnBounds) {
    // A short screen keeps the lower bound; a tall one scrolls between 560 and H - 180.
    EXPECT_EQ(extensions_list_height(300).max, 240);
    // The scrolling minimum drops from 560 to 240 here so that it does not exceed the maximum.
    EXPECT_EQ(extensions_list_height(300).min_while_scrolling, 240);
    EXPECT_EQ(extensions_list_height(1000).max, 820);
    EXPECT_EQ(extensions_list_height(1000).min_while_scrolling, 560);

    // The text gets what the buttons leave: 600 - 230 = 370. At width 200 that would be -30, so
    // the floor of 160 applies.
    EXPECT_EQ(package_text_width(600, 230), 370);
    EXPECT_EQ(package_text_width(200, 230), 160) << "a narrow window keeps a readable column";
    // Before a row has been measured, 230 is assumed. A smaller measurement is raised to it, and a
    // larger one is used as it is.
    EXPECT_EQ(measured_button_row(std::nullopt), 230);
    EXPECT_EQ(measured_button_row(120), 230);
    EXPECT_EQ(measured_button_row(310), 310);
}

TEST(ExtensionsWindowView, StateLabelNamesTheBridgeOnlyForAgentMcp) {
    // The flag is false here and the package still reads "Installed" and good, so it has no effect
    // on this package.
    EXPECT_EQ(package_state_label(FeaturePackageId::McuDebug, false).text, "Installed");
    EXPECT_TRUE(package_state_label(FeaturePackageId::McuDebug, false).good);
    EXPECT_EQ(package_state_label(FeaturePackageId::AgentMcp, true).text, "Running");
    EXPECT_EQ(package_state_label(FeaturePackageId::AgentMcp, false).text, "Stopped");
    EXPECT_FALSE(package_state_label(FeaturePackageId::AgentMcp, false).good);
}

TEST(ExtensionsWindowView, TabRequestsSelectTheirTabAndCloseTheWindow) {
    struct Case {
        ExtensionsRequests requests;
        bool still_open;
        std::optional<CentralTab> tab;
        bool open;
    };
    // Without a request the window keeps the state passed in. A tab request closes it even though
    // still_open is true.
    const Case cases[] = {
        {{}, true, std::nullopt, true},
        {{}, false, std::nullopt, false},
        {{.open_agent_tab = true}, true, CentralTab::Agent, false},
        {{.open_mcu_tab = true}, true, CentralTab::Mcu, false},
        {{.open_cpu_debug_tab = true}, true, CentralTab::CpuDebug, false},
        // Several in one frame: the later rule wins.
        {{.open_agent_tab = true, .open_mcu_tab = true}, true, CentralTab::Mcu, false},
        {{.open_agent_tab = true, .open_mcu_tab = true, .open_cpu_debug_tab = true}, true, CentralTab::CpuDebug, false},
    };
    for (const auto& c : cases) {
        const auto out = extensions_outcome(c.requests, c.still_open);
        EXPECT_EQ(out.tab, c.tab);
        EXPECT_EQ(out.window_open, c.open);
    }
}

}  // namespace
}  // namespace qv::app::view
