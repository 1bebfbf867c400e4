// The bench road a new user takes in the real window over the simulated FT2232H: Connect from
// the toolbar, Scan Chain in the device manager, File > Import BSDL, Start Scan and Stop, with
// the toolbar's primary button walking its labels and the Resolution readout measuring.
#include "gui/gui_program.h"
#include "support/test_files.h"
#ifdef QV_SIM_CAPTURE
#include "testing/sim_environment.h"
#endif

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <set>

namespace qv::test::gui {
namespace {

#ifdef QV_SIM_CAPTURE
// The text a widget name carries after "prefix=", e.g. the primary button's label.
std::optional<std::string> named_text(const WidgetSnapshot& s, std::string_view prefix) {
    const std::string key = std::string(prefix) + "=";
    for (auto it = s.widgets.lower_bound(key); it != s.widgets.end() && it->first.starts_with(key); ++it)
        return it->first.substr(key.size());
    return std::nullopt;
}

// The readout's value when it reads "Resolution d.dd ms".
std::optional<double> readout_ms(const WidgetSnapshot& s) {
    const auto text = named_text(s, "toolbar.readout");
    double value = 0;
    char unit[4] = {};
    if (!text || std::sscanf(text->c_str(), "Resolution %lf %3s", &value, unit) != 2 || std::string(unit) != "ms") return std::nullopt;
    return value;
}

auto shows(std::string_view prefix, std::string_view text) {
    return [prefix = std::string(prefix), text = std::string(text)](const WidgetSnapshot& s) {
        return named_text(s, prefix) == text;
    };
}

TEST(BenchRoad, ConnectScanChainImportBsdlStartAndStop) {
    const auto dir = fresh_test_dir("gui");
    const std::filesystem::path bsdl = std::filesystem::path(QV_TEST_FIXTURES) / "bsdl" / "5CSEMA5F31C6.bsd";
    auto scenario = nlohmann::json::parse(std::ifstream(sim::built_sim_paths().scenarios_dir / "ft2232h_single_tap.json"));
    for (auto& [name, chain] : scenario["chains"].items())
        for (auto& device : chain["devices"]) device["bsdl"] = bsdl.string();
    auto env = sim::SimEnvironment::from_json(scenario.dump(), dir / "sim");
    ASSERT_TRUE(env.ok()) << env.error();
    GuiOptions options;
    options.work_dir = dir;
    options.env = env->child_environment();
    options.env.push_back({"QV_TEST_USB_ROOT", env->sysfs_root().string()});
    options.env.push_back({"QV_TEST_OPEN_FILE", bsdl.string()});
    auto started = GuiProgram::start(options);
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = *started.value();

    // Every label the primary button showed while the test waited, to see "Checking ID..." pass.
    std::set<std::string> labels_seen;
    const auto wait_noting = [&](std::string_view what, const std::function<bool(const WidgetSnapshot&)>& holds) {
        return gui.wait_for(what, [&](const WidgetSnapshot& s) {
            if (auto label = named_text(s, "toolbar.primary")) labels_seen.insert(*label);
            return holds(s);
        });
    };

    ASSERT_TRUE(wait_noting("Connect", shows("toolbar.primary", "Connect")));
    ASSERT_TRUE(gui.wait_for("no measurement yet", shows("toolbar.readout", "Resolution \xE2\x80\x94")));
    gui.screenshot("bench-1-start");

    ASSERT_TRUE(gui.click("toolbar.primary"));
    ASSERT_TRUE(wait_noting("Start Scan once connected", shows("toolbar.primary", "Start Scan")));

    // The start-up placeholder model has no IDCODE: Start Scan refuses before the cable is used.
    ASSERT_TRUE(gui.click("toolbar.primary"));
    ASSERT_TRUE(gui.wait_for("the refusal", shows("toolbar.status", "BSDL/device ID check failed; Start Scan blocked")));
    EXPECT_EQ(named_text(gui.widgets(), "toolbar.primary"), "Start Scan");
    gui.screenshot("bench-2-refused");

    ASSERT_TRUE(gui.click("tab.device"));
    ASSERT_TRUE(gui.click("device.scan_chain"));
    ASSERT_TRUE(wait_noting("the TAP in the chain grid", [](const WidgetSnapshot& s) {
        return s.widget("device.chain_grid") && s.widget("device.chain_role.0=FPGA capture target");
    }));
    gui.screenshot("bench-3-chain");

    ASSERT_TRUE(gui.click("menu.file"));
    ASSERT_TRUE(gui.click("menu.file.import_bsdl"));
    const auto imported = gui.wait_for("the imported model matching the hardware", [](const WidgetSnapshot& s) {
        const auto check = named_text(s, "device.detail.BSDL / hardware check");
        return check && check->starts_with("MATCH (0x");
    });
    ASSERT_TRUE(imported);
    EXPECT_EQ(named_text(*imported, "device.detail.Device"), "CYCLONE_V_5CSEMA5F31");
    gui.screenshot("bench-4-bsdl");

    ASSERT_TRUE(gui.click("toolbar.primary"));
    ASSERT_TRUE(wait_noting("Stop Scan while capturing", shows("toolbar.primary", "Stop Scan")));
    // The store keeps at most one sample a millisecond: 1.00 ms when the simulated board keeps
    // up, a little more when a loaded machine slows its scans.
    const auto measured = gui.wait_for("the readout of the 1 ms sample interval", [](const WidgetSnapshot& s) {
        return readout_ms(s).value_or(0) >= 1.0;
    });
    ASSERT_TRUE(measured);
    EXPECT_LT(*readout_ms(*measured), 3.0) << *named_text(*measured, "toolbar.readout");
    gui.screenshot("bench-5-capturing");

    ASSERT_TRUE(gui.click("toolbar.primary"));
    ASSERT_TRUE(wait_noting("Start Scan after the stop", shows("toolbar.primary", "Start Scan")));
    EXPECT_TRUE(readout_ms(gui.widgets())) << "the last capture stays measured";
    gui.screenshot("bench-6-stopped");

    // The simulated chain answers within a frame or two, so the reports the test reads may
    // miss "Checking ID..."; the label rule itself is checked headless.
    ::testing::Test::RecordProperty("checking_id_seen", labels_seen.count("Checking ID...") ? "yes" : "no");
    EXPECT_TRUE(labels_seen.count("Connect") && labels_seen.count("Stop Scan") && labels_seen.count("Start Scan"));
    EXPECT_TRUE(gui.running());
}
#endif

}  // namespace
}  // namespace qv::test::gui
