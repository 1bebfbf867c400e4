// Refusals a bench user meets in the real window, each read in the status line and the system
// log: a BSDL whose SAMPLE opcode is shorter than its instruction register, a cable pulled out
// in the middle of a capture, and Start Scan before any BSDL was loaded. Each keeps what the
// user had: the model, the chain read, the connection where it still exists, the waveform.
#include "gui/bench_steps.h"
#include "gui/gui_program.h"
#include "support/program_fixture.h"
#include "support/test_files.h"
#ifdef QV_SIM_CAPTURE
#include "formats/waveform_loader.h"
#endif

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace qv::test::gui {
namespace {

#ifdef QV_SIM_CAPTURE
namespace fs = std::filesystem;

const fs::path kBsdlDir = fs::path(QV_TEST_FIXTURES) / "bsdl";

std::unique_ptr<ProgramFixture> start_program(ProgramOptions options) {
    auto started = ProgramFixture::start(std::move(options));
    EXPECT_TRUE(started.ok()) << started.error();
    return started.ok() ? std::move(started.value()) : nullptr;
}

// Connect on the toolbar and read the chain from the device manager, until the grid shows the
// lone Cyclone V as the capture target.
bool connect_and_scan_chain(const GuiProgram& gui) {
    return connect_cable(gui) && gui.click("tab.device") && gui.click("device.scan_chain") &&
           gui.wait_for("the chain in the grid", [](const WidgetSnapshot& s) {
               return s.widget("device.chain_role.0=FPGA capture target") && log_has(s, "JTAG chain: 1 device(s)");
           });
}

// The BSDL's SAMPLE opcode has 9 bits against a 10-bit instruction register: its identity
// matches the chain, so Start Scan reads the IDCODE and then refuses to shift an opcode that
// would leave one instruction bit to chance. The model and the chain read stay; the board never
// sees SAMPLE or EXTEST.
TEST(BenchRefusals, SampleOpcodeShorterThanTheInstructionRegisterIsRefused) {
    const auto dir = fresh_test_dir("gui");
    auto program = start_program(bench_options(dir, "ft2232h_single_tap.json", (kBsdlDir / "5CSEMA5F31C6_short_sample.bsd").string()));
    ASSERT_TRUE(program);
    GuiProgram& gui = program->program();

    ASSERT_TRUE(connect_and_scan_chain(gui));
    ASSERT_TRUE(import_bsdl(gui));
    ASSERT_TRUE(gui.wait_for("the model matching the chain", shows("device.detail.BSDL / hardware check", "MATCH (0x02D120DD)")));
    ASSERT_TRUE(gui.click("toolbar.primary"));

    const std::string refusal =
        "The SAMPLE opcode has 9 bits but the instruction register has 10; check the BSDL's INSTRUCTION_LENGTH and "
        "INSTRUCTION_OPCODE before capturing.";
    const auto refused = gui.wait_for("the refusal", shows("toolbar.status", refusal));
    ASSERT_TRUE(refused);
    EXPECT_TRUE(log_has(*refused, refusal)) << refused->describe();
    EXPECT_TRUE(log_has(*refused, "BSDL/device ID match: 0x02D120DD")) << "the IDCODE was read and matched first";
    EXPECT_EQ(named_text(*refused, "toolbar.primary"), "Start Scan") << "still connected, not capturing";
    EXPECT_EQ(named_text(*refused, "device.detail.Device"), "CYCLONE_V_5CSEMA5F31");
    EXPECT_EQ(named_text(*refused, "device.detail.SAMPLE/PRELOAD"), "000000101");
    EXPECT_EQ(named_text(*refused, "device.detail.BSDL / hardware check"), "MATCH (0x02D120DD)");
    EXPECT_TRUE(refused->widget("device.chain_role.0=FPGA capture target"));
    EXPECT_EQ(named_text(*refused, "toolbar.readout"), "Resolution \xE2\x80\x94");
    gui.screenshot("refusal-short-sample-opcode");

    const sim::LogSummary log = program->board().read_log();
    EXPECT_EQ(log.ir_loads.count("SAMPLE"), 0u);
    EXPECT_EQ(log.ir_loads.count("EXTEST"), 0u);
    EXPECT_EQ(log.boundary_shifts, 0u);
    EXPECT_TRUE(gui.running());
}

// The same refusal is longer than the room it has in the toolbar and in the status row: both
// show it cut with a mark, whole on hover, and a click on the status row's message opens the
// log at the refusal's line. In both languages.
TEST(BenchRefusals, ALongRefusalReadsWholeOnHoverAndLeadsToItsLogLine) {
    const auto top = fresh_test_dir("gui");
    for (const auto language : {i18n::UiLanguage::English, i18n::UiLanguage::TraditionalChinese}) {
        const std::string suffix = language == i18n::UiLanguage::English ? "en" : "zh";
        const auto dir = top / suffix;
        fs::create_directories(dir);
        ProgramOptions options = bench_options(dir, "ft2232h_single_tap.json", (kBsdlDir / "5CSEMA5F31C6_short_sample.bsd").string());
        options.language = language;
        auto program = start_program(std::move(options));
        ASSERT_TRUE(program);
        GuiProgram& gui = program->program();

        ASSERT_TRUE(connect_cable(gui));
        ASSERT_TRUE(import_bsdl(gui));
        ASSERT_TRUE(gui.click("toolbar.primary"));
        const std::string refusal = "The SAMPLE opcode has 9 bits but the instruction register has 10;";
        ASSERT_TRUE(gui.wait_for("the refusal", [&](const WidgetSnapshot& s) { return log_has(s, refusal); }));
        // A narrower window leaves the long text less room still.
        gui.resize_window(1280, 900);
        const auto cut = gui.wait_for("both texts cut", [](const WidgetSnapshot& s) {
            return s.window_width == 1280 && s.value("toolbar.status.clipped") == 1 && s.value("status.message.clipped") == 1;
        });
        ASSERT_TRUE(cut);

        for (const char* text : {"toolbar.status", "status.message"}) {
            const auto box = cut->widget(text);
            ASSERT_TRUE(box) << text;
            gui.move_to(box->centre_x() - 4, box->centre_y());
            gui.move_to(box->centre_x(), box->centre_y());
            const std::string whole = std::string(text) + ".whole";
            // Wrapped or not, the whole text takes more room than the cut one. A new hover box
            // is laid out over its first frames, so its room is waited for, not read at once.
            const auto hovered = gui.wait_for(whole, [&](const WidgetSnapshot& s) {
                const auto shown = s.widget(whole);
                return drawn(s, whole) && shown && shown->width() * shown->height() > box->width() * box->height();
            });
            ASSERT_TRUE(hovered) << text;
            gui.screenshot("long_refusal_hover_" + std::string(text) + "_" + suffix);
        }

        EXPECT_FALSE(drawn(gui.widgets(), "log.rows"));
        ASSERT_TRUE(gui.click("status.message"));
        const auto opened = gui.wait_for("the log at the refusal's line", [](const WidgetSnapshot& s) {
            const auto rows = s.widget("log.rows");
            const auto focus = s.widget("log.focus");
            return rows && focus && focus->y0 >= rows->y0 && focus->y1 <= rows->y1;
        });
        ASSERT_TRUE(opened);
        gui.screenshot("long_refusal_log_line_" + suffix);
        EXPECT_TRUE(gui.running());
    }
}

// The cable is pulled out while the capture runs (the simulated FT2232H leaves the bus after a
// number of reads): the capture ends as interrupted with the waveform kept, the connection is
// closed, and the kept samples are saved with File > Save .QM.
TEST(BenchRefusals, CablePulledMidCaptureKeepsAndSavesTheWaveform) {
    const auto dir = fresh_test_dir("gui");
    ProgramOptions options = bench_options(dir, "ft2232h_single_tap.json", cyclone_bsdl().string());
    options.board.change = [](nlohmann::json& doc) {
        // Paced to the clock, a batch of 64 scans of the 1485-cell register takes at least 16 ms,
        // so the cable goes a second or more into the capture (longer in the slower builds).
        doc["time_scale"] = 1.0;
        doc["pace_to_tck"] = true;
        doc["ftdi"][0]["faults"]["unplug_after_reads"] = 100;
    };
    auto program = start_program(std::move(options));
    ASSERT_TRUE(program);
    GuiProgram& gui = program->program();

    ASSERT_TRUE(connect_import_and_start(gui));
    ASSERT_TRUE(gui.wait_for("the capture measured", [](const WidgetSnapshot& s) { return readout_ms(s).has_value(); }));

    const std::string interrupted = "Capture interrupted; waveform preserved. Reconnect and re-read IDCODE. MPSSE batch ";
    const auto pulled = gui.wait_for("the interruption", [&](const WidgetSnapshot& s) { return log_has(s, interrupted); },
                                     std::chrono::seconds(60));
    ASSERT_TRUE(pulled);
    const auto after = gui.wait_for("Connect again", shows("toolbar.primary", "Connect"));
    ASSERT_TRUE(after);
    // The fault text is the status line and the warning of the stop, and ends the error line.
    const auto status = named_text(*after, "toolbar.status");
    ASSERT_TRUE(status && status->starts_with("MPSSE batch ")) << after->describe();
    EXPECT_TRUE(log_has(*after, *status));
    EXPECT_TRUE(log_has(*after, interrupted + status->substr(std::string("MPSSE batch ").size())));
    EXPECT_TRUE(readout_ms(*after)) << "the kept samples are still measured: " << *named_text(*after, "toolbar.readout");
    gui.screenshot("refusal-cable-pulled");

    ASSERT_TRUE(gui.click("tab.device"));
    ASSERT_TRUE(gui.wait_for("the model still loaded", shows("device.detail.Device", "CYCLONE_V_5CSEMA5F31")));

    ASSERT_TRUE(file_menu(gui, "save_qm"));
    const auto saved = gui.wait_for("the saved recording", [](const WidgetSnapshot& s) { return log_has(s, "Saved "); },
                                    std::chrono::seconds(90));
    ASSERT_TRUE(saved);
    gui.screenshot("refusal-cable-pulled-saved");

    formats::LoadProgress progress;
    auto loaded = formats::load_recording_file(dir / "bench.qm", std::nullopt, progress);
    ASSERT_TRUE(loaded.ok()) << loaded.error().message();
    EXPECT_GT(loaded->samples.size(), 1u);
    EXPECT_EQ(loaded->source, "ftdi-mpsse-host-estimated");

    const sim::LogSummary log = program->board().read_log();
    EXPECT_EQ(log.ir_loads.count("EXTEST"), 0u);
    EXPECT_EQ(log.ir_loads.at("SAMPLE"), 1);
    EXPECT_TRUE(gui.running());
}

// Before any BSDL the window holds its start-up placeholder model, which has no IDCODE
// register: Start Scan refuses without touching the cable, and the chain read stays.
TEST(BenchRefusals, StartScanWithNoDeviceLoadedIsRefused) {
    const auto dir = fresh_test_dir("gui");
    auto program = start_program(bench_options(dir, "ft2232h_single_tap.json", cyclone_bsdl().string()));
    ASSERT_TRUE(program);
    GuiProgram& gui = program->program();

    ASSERT_TRUE(connect_and_scan_chain(gui));
    // The placeholder has nothing to check the chain against: its row says what to do instead.
    ASSERT_TRUE(gui.wait_for("the placeholder's check hint",
                             shows("device.detail.BSDL / hardware check",
                                   "No IDCODE in this model: import the chip's BSDL to check it against the hardware.")));
    const auto chain_reads = [](const WidgetSnapshot& s) {
        return std::count(s.log.begin(), s.log.end(), std::string("Checking physical JTAG IDCODE..."));
    };
    const auto reads_before = chain_reads(gui.widgets());
    ASSERT_TRUE(gui.click("toolbar.primary"));

    const std::string detail =
        "BSDL UI Performance Benchmark (100k x 32) does not define a usable IDCODE_REGISTER; hardware scan is blocked.";
    const auto refused = gui.wait_for("the refusal", [&](const WidgetSnapshot& s) {
        return shows("toolbar.status", "BSDL/device ID check failed; Start Scan blocked")(s) && log_has(s, detail);
    });
    ASSERT_TRUE(refused);
    EXPECT_EQ(named_text(*refused, "toolbar.primary"), "Start Scan");
    EXPECT_EQ(chain_reads(*refused), reads_before) << "Start Scan did not read the chain again";
    EXPECT_TRUE(refused->widget("device.chain_role.0=FPGA capture target")) << "the chain read stays";
    EXPECT_EQ(named_text(*refused, "device.detail.Device"), "UI Performance Benchmark (100k x 32)");
    EXPECT_EQ(named_text(*refused, "toolbar.readout"), "Resolution \xE2\x80\x94");
    gui.screenshot("refusal-no-device");

    const sim::LogSummary log = program->board().read_log();
    EXPECT_EQ(log.ir_loads.count("SAMPLE"), 0u);
    EXPECT_EQ(log.boundary_shifts, 0u);
    EXPECT_TRUE(gui.running());
}
#endif

}  // namespace
}  // namespace qv::test::gui
