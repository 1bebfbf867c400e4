// The bench road a new user takes in the real window: choose the cable, Connect from the
// toolbar, Scan Chain in the device manager, File > Import BSDL, File > Apply LPF with the
// board's QSF, Start Scan, Stop Scan and File > Save .QM, with the toolbar's primary button
// walking its labels, the device details showing MATCH and the Resolution readout measuring.
// The road runs over the fake Quartus tools on the DE1-SoC and over the simulated D2XX library
// on the single-TAP board; the DE1-SoC's two TAPs over FTDI are refused.
#include "gui/bench_steps.h"
#include "gui/gui_program.h"
#include "support/program_fixture.h"
#include "support/test_files.h"
#ifdef QV_SIM_CAPTURE
#include "formats/waveform_loader.h"
#endif

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace qv::test::gui {
namespace {

#ifdef QV_SIM_CAPTURE
namespace fs = std::filesystem;

const fs::path kBoardQsf = fs::path(QV_TEST_FIXTURES) / "pin" / "spaceinv_DE1_SoC.qsf";

// The readout a capture's kept samples call for, measured here on their own: the mean of the
// rising steps between the last 4,096 samples of the last segment, in milliseconds.
std::string readout_for(const model::LoadedWaveform& capture) {
    const std::uint64_t start = capture.segments.empty() ? 0 : capture.segments.back().start_us;
    std::vector<std::uint64_t> times;
    for (const auto& sample : capture.samples)
        if (sample.time_us >= start) times.push_back(sample.time_us);
    if (times.size() > 4096) times.erase(times.begin(), times.end() - 4096);
    std::uint64_t sum = 0, steps = 0;
    for (std::size_t i = 1; i < times.size(); ++i) {
        if (times[i] <= times[i - 1]) continue;
        sum += times[i] - times[i - 1];
        ++steps;
    }
    if (steps == 0 || sum < 1000 * steps) return "a mean below the 1 ms kept interval";
    char text[64];
    std::snprintf(text, sizeof text, "Resolution %.2f ms", static_cast<double>(sum) / static_cast<double>(steps) / 1000.0);
    return text;
}

struct Road {
    const char* name;
    const char* scenario;
    const char* adapter;  // the Cable and device entry to choose, or none for the first listed
    std::vector<std::string> roles;
    const char* connected_log;
    const char* chain_log;
    const char* scanning_log;
    const char* source;
};

class BenchRoad : public ::testing::TestWithParam<Road> {};

TEST_P(BenchRoad, ConnectScanChainImportStartStopAndSave) {
    const Road& road = GetParam();
    const auto dir = fresh_test_dir("gui");
    auto started = ProgramFixture::start(bench_options(dir, road.scenario, cyclone_bsdl().string() + ":" + kBoardQsf.string()));
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();
    const std::string shot = std::string("road-") + road.name + "-";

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
    gui.screenshot(shot + "1-start");

    if (road.adapter) ASSERT_TRUE(choose_adapter(gui, road.adapter));
    ASSERT_TRUE(gui.click("toolbar.primary"));
    ASSERT_TRUE(wait_noting("Start Scan once connected", shows("toolbar.primary", "Start Scan")));
    ASSERT_TRUE(gui.wait_for("the connection logged", [&](const WidgetSnapshot& s) { return log_has(s, road.connected_log); }));

    // The start-up placeholder model has no IDCODE: Start Scan refuses before the cable is used.
    ASSERT_TRUE(gui.click("toolbar.primary"));
    ASSERT_TRUE(gui.wait_for("the refusal", shows("toolbar.status", "BSDL/device ID check failed; Start Scan blocked")));
    EXPECT_EQ(named_text(gui.widgets(), "toolbar.primary"), "Start Scan");
    gui.screenshot(shot + "2-connected");

    ASSERT_TRUE(gui.click("tab.device"));
    ASSERT_TRUE(gui.click("device.scan_chain"));
    ASSERT_TRUE(wait_noting("every TAP in the chain grid with its role", chain_grid_shows(road.roles)));
    // The placeholder's check row says what to do rather than failing in red.
    ASSERT_TRUE(gui.wait_for("the placeholder's check hint",
                             shows("device.detail.BSDL / hardware check",
                                   "No IDCODE in this model: import the chip's BSDL to check it against the hardware.")));
    gui.screenshot(shot + "3-chain");

    // The empty Pins drawer's own Import BSDL, where a new user is told to look.
    ASSERT_TRUE(gui.click("pins.import_bsdl"));
    const auto imported = gui.wait_for("the imported model matching the hardware", [](const WidgetSnapshot& s) {
        return shows("device.detail.BSDL / hardware check", "MATCH (0x02D120DD)")(s);
    });
    ASSERT_TRUE(imported);
    EXPECT_EQ(named_text(*imported, "device.detail.Device"), "CYCLONE_V_5CSEMA5F31");
    EXPECT_TRUE(log_has(*imported, "Loaded BSDL CYCLONE_V_5CSEMA5F31 with "));
    // The chain grid names the TAP the imported model matches.
    EXPECT_TRUE(gui.wait_for("the chain grid naming the imported chip", [&](const WidgetSnapshot& s) {
        for (std::size_t i = 0; i < road.roles.size(); ++i)
            if (s.widget("device.chain_name." + std::to_string(i) + "=CYCLONE_V_5CSEMA5F31")) return true;
        return false;
    }));
    gui.screenshot(shot + "4-bsdl");

    ASSERT_TRUE(file_menu(gui, "apply_lpf"));
    const auto applied = gui.wait_for("the pin names of the board's QSF", [](const WidgetSnapshot& s) {
        return log_has(s, "Applied spaceinv_DE1_SoC.qsf: ");
    });
    ASSERT_TRUE(applied);
    // The status line says what the pin file did, no longer the identity check before it.
    EXPECT_TRUE(gui.wait_for("the pin file's summary on the status line",
                             shows("toolbar.status", "Applied spaceinv_DE1_SoC.qsf: 241 pins renamed, 0 directions updated, "
                                                     "0 sites not found, 0 conflicts.")));
    gui.screenshot(shot + "5-pins");

    ASSERT_TRUE(gui.click("toolbar.primary"));
    ASSERT_TRUE(wait_noting("Stop Scan while capturing", shows("toolbar.primary", "Stop Scan")));
    // The store keeps at most one sample a millisecond, so the live readout reads a little over
    // 1 ms; a stalled scan on a loaded machine weighs heavily while few samples are in, hence the
    // loose ceiling. The exact check is made on the stopped capture below.
    const auto measured = gui.wait_for("the readout of the 1 ms sample interval", [](const WidgetSnapshot& s) {
        return readout_ms(s).value_or(0) >= 1.0;
    });
    ASSERT_TRUE(measured);
    EXPECT_LT(*readout_ms(*measured), 50.0) << *named_text(*measured, "toolbar.readout");
    ::testing::Test::RecordProperty("readout", *named_text(*measured, "toolbar.readout"));
    ASSERT_TRUE(gui.wait_for("the capture logged", [&](const WidgetSnapshot& s) { return log_has(s, road.scanning_log); }));
    gui.screenshot(shot + "6-capturing");

    ASSERT_TRUE(gui.click("toolbar.primary"));
    ASSERT_TRUE(wait_noting("Start Scan after the stop", shows("toolbar.primary", "Start Scan")));
    EXPECT_TRUE(readout_ms(gui.widgets())) << "the last capture stays measured";
    const std::optional<std::string> final_readout = named_text(gui.widgets(), "toolbar.readout");
    gui.screenshot(shot + "7-stopped");

    ASSERT_TRUE(file_menu(gui, "save_qm"));
    // The save runs in the background; a loaded machine takes its time.
    const auto saved = gui.wait_for("the saved recording", [](const WidgetSnapshot& s) { return log_has(s, "Saved "); },
                                    std::chrono::seconds(90));
    ASSERT_TRUE(saved);
    gui.screenshot(shot + "8-saved");

    // The system log tells the whole road, in order.
    const std::vector<std::string> road_lines = {road.connected_log,
                                                 road.chain_log,
                                                 "Loaded BSDL CYCLONE_V_5CSEMA5F31 ",
                                                 "BSDL/device ID match: 0x02D120DD",
                                                 "Applied spaceinv_DE1_SoC.qsf: ",
                                                 road.scanning_log,
                                                 "Boundary scan stopped.",
                                                 "Saved "};
    std::size_t next = 0;
    for (const auto& line : saved->log)
        if (next < road_lines.size() && line.starts_with(road_lines[next])) ++next;
    EXPECT_EQ(next, road_lines.size()) << saved->describe();

    ::testing::Test::RecordProperty("checking_id_seen", labels_seen.count("Checking ID...") ? "yes" : "no");
    EXPECT_TRUE(labels_seen.count("Connect") && labels_seen.count("Stop Scan") && labels_seen.count("Start Scan"));

    formats::LoadProgress progress;
    auto loaded = formats::load_recording_file(dir / "bench.qm", std::nullopt, progress);
    ASSERT_TRUE(loaded.ok());
    EXPECT_GT(loaded->samples.size(), 0u);
    EXPECT_EQ(loaded->source, road.source);
    // The stopped capture's readout is exactly the mean interval of the samples it kept. It is
    // "1.00 ms" only when scans come much faster than the kept interval: each kept sample is the
    // first scan at least 1 ms after the last kept one, so the mean is 1 ms plus about half a
    // scan period (the simulated Cyclone V's 1485-cell register takes tens of microseconds a
    // scan in the release build, hundreds in the debug and sanitizer builds), plus any stall of
    // a loaded machine.
    EXPECT_EQ(final_readout, readout_for(*loaded));

    const sim::LogSummary log = started.value()->board().read_log();
    EXPECT_EQ(log.ir_loads.count("EXTEST"), 0u);
    EXPECT_EQ(log.ir_loads.at("SAMPLE"), 1);
    EXPECT_TRUE(log.boundary_zero_fill_only);
    EXPECT_TRUE(gui.running());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, BenchRoad,
    ::testing::Values(Road{"quartus", "de1_soc.json", "(USB-Blaster)", {"ARM HPS TAP (ID/BYPASS only)", "FPGA capture target"},
                           "Connected to ", "DE1-SoC ARM base validation: 2 TAPs, FPGA capture target ",
                           "Scanning ", "usb-blaster-quartus-microseconds"},
                      Road{"d2xx", "ft2232h_single_tap.json", nullptr, {"FPGA capture target"}, "Connected to Dual RS232-HS A at ",
                           "JTAG chain: 1 device(s), capture target ", "Scanning ", "ftdi-mpsse-host-estimated"}),
    [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

// The DE1-SoC's two TAPs through the FT2232H, its debug port of a kind this program does not know:
// the grid lists both TAPs in the Quartus listing's order, the FPGA's IR length from its BSDL and
// an input for the other's. Start Scan refuses until the length is typed there, then captures
// the FPGA with the other TAP in BYPASS.
TEST(BenchRoadTwoTaps, LengthTypedOnTheDevicePageLetsTheFpgaBeCaptured) {
    const auto dir = fresh_test_dir("gui");
    ProgramOptions options = bench_options(dir, "de1_soc.json", cyclone_bsdl().string());
    options.board.change = [](nlohmann::json& doc) { doc["chains"]["de1"]["devices"][0]["idcode"] = "0x1BA0047F"; };
    auto started = ProgramFixture::start(std::move(options));
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();

    // The FT2232H is listed first, so it is the selected cable.
    ASSERT_TRUE(gui.click("toolbar.primary"));
    ASSERT_TRUE(gui.wait_for("Start Scan once connected", shows("toolbar.primary", "Start Scan")));
    ASSERT_TRUE(gui.click("tab.device"));
    ASSERT_TRUE(gui.click("device.scan_chain"));
    ASSERT_TRUE(gui.wait_for("both TAPs in the grid, an input for the unknown one", [](const WidgetSnapshot& s) {
        return s.widget("device.chain_name.1=Unknown FTDI JTAG device") && s.widget("device.ir_length.0");
    }));
    ASSERT_TRUE(file_menu(gui, "import_bsdl"));
    ASSERT_TRUE(gui.wait_for("the FPGA's length from its BSDL", [](const WidgetSnapshot& s) { return drawn(s, "device.chain_ir.1=10"); }));

    ASSERT_TRUE(gui.click("toolbar.primary"));
    ASSERT_TRUE(gui.wait_for("the refusal", shows("toolbar.status", "A TAP's instruction-register length is unknown: load its "
                                                                    "BSDL, name a BSDL folder in Settings or enter the length "
                                                                    "on the Device page. Start Scan blocked")));
    EXPECT_EQ(named_text(gui.widgets(), "toolbar.primary"), "Start Scan") << "still connected";
    EXPECT_EQ(started.value()->board().read_log().ir_loads.count("SAMPLE"), 0u);
    // The chain read again for the start found the imported chip's TAP as the target.
    EXPECT_TRUE(gui.wait_for("the FPGA as the target", [](const WidgetSnapshot& s) {
        return s.widget("device.chain_role.0=JTAG device") && s.widget("device.chain_role.1=FPGA capture target") &&
               shows("device.detail.BSDL / hardware check", "MATCH (0x02D120DD)")(s);
    }));

    ASSERT_TRUE(gui.click("device.ir_length.0"));
    gui.key("ctrl+a");
    gui.type_line("4");
    gui.screenshot("two-taps-length-typed");
    ASSERT_TRUE(gui.click("toolbar.primary"));
    ASSERT_TRUE(gui.wait_for("Stop Scan while capturing", shows("toolbar.primary", "Stop Scan")));
    gui.screenshot("two-taps-capturing");
    ASSERT_TRUE(gui.click("toolbar.primary"));
    ASSERT_TRUE(gui.wait_for("Start Scan once stopped", shows("toolbar.primary", "Start Scan")));

    const sim::LogSummary log = started.value()->board().read_log();
    EXPECT_EQ(log.ir_loads.count("SAMPLE"), 1u);
    EXPECT_EQ(log.ir_loads.count("EXTEST"), 0u);
    EXPECT_GT(log.boundary_shifts, 0u);
}

// The same two-TAP grid in Chinese: the unknown TAP's name, the roles and the IR column's input for
// its length, as the screenshot shows them.
TEST(BenchRoadTwoTaps, TheChainGridInChinese) {
    const auto dir = fresh_test_dir("gui");
    ProgramOptions options = bench_options(dir, "de1_soc.json", cyclone_bsdl().string());
    options.board.change = [](nlohmann::json& doc) { doc["chains"]["de1"]["devices"][0]["idcode"] = "0x1BA0047F"; };
    options.language = i18n::UiLanguage::TraditionalChinese;
    auto started = ProgramFixture::start(std::move(options));
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();
    ASSERT_TRUE(gui.wait_for("the window in Chinese", [](const WidgetSnapshot& s) { return s.value("ui.language") == 1; }));

    ASSERT_TRUE(connect_cable(gui));
    ASSERT_TRUE(import_bsdl(gui));
    ASSERT_TRUE(gui.click("tab.device"));
    ASSERT_TRUE(gui.click("device.scan_chain"));
    ASSERT_TRUE(gui.wait_for("both TAPs, the FPGA's length and an input for the other's", [](const WidgetSnapshot& s) {
        return s.widget("device.ir_length.0") && drawn(s, "device.chain_ir.1=10");
    }));
    gui.screenshot("two-taps-grid-zh");
}

// A BSDL of another chip: the details show the mismatch and Start Scan refuses without scanning.
TEST(BenchRoadRefusals, BsdlOfAnotherChipIsShownAsMismatchAndRefused) {
    const auto dir = fresh_test_dir("gui");
    std::string text = read_file(cyclone_bsdl());
    const auto at = text.find("\"0010110100010010\" &  -- part number 0x2D12");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 18, "\"0010110100010011\"");  // part 0x2D13: IDCODE 0x02D130DD
    const fs::path other = dir / "other_chip.bsd";
    write_file(other, text);
    auto started = ProgramFixture::start(bench_options(dir, "ft2232h_single_tap.json", other.string()));
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();

    ASSERT_TRUE(gui.click("toolbar.primary"));
    ASSERT_TRUE(gui.wait_for("Start Scan once connected", shows("toolbar.primary", "Start Scan")));
    ASSERT_TRUE(file_menu(gui, "import_bsdl"));
    ASSERT_TRUE(gui.click("toolbar.primary"));
    ASSERT_TRUE(gui.wait_for("the refusal", shows("toolbar.status", "BSDL/device ID mismatch; Start Scan blocked")));
    ASSERT_TRUE(gui.click("tab.device"));
    ASSERT_TRUE(gui.wait_for("the mismatch in the details",
                             shows("device.detail.BSDL / hardware check",
                                   "MISMATCH (expected 0x02D130DD / 0xFFFFFFFF, actual 0x02D120DD)")));
    EXPECT_EQ(named_text(gui.widgets(), "toolbar.primary"), "Start Scan");
    gui.screenshot("refusal-idcode-mismatch");
    EXPECT_EQ(started.value()->board().read_log().ir_loads.count("SAMPLE"), 0u);
}
#endif

}  // namespace
}  // namespace qv::test::gui
