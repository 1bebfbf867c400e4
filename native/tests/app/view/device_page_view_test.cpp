// The Device page's decisions: the interface status line, the OpenOCD interface-file chooser,
// the developer switch, the qm_io_demo
// check's status and snapshot texts, and the waveform validation grid.
#include "app/view/device_page.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace qv::app::view {
namespace {

using backends::AdapterDescriptor;
using backends::AdapterKind;

// Fills the three fields that the status line cases vary. The rest keep their defaults, and tests
// that need USB ids, an interface file or a remote address set them on the returned copy.
AdapterDescriptor adapter(std::string name, std::optional<std::string> serial, AdapterKind kind) {
    AdapterDescriptor a;
    a.name = std::move(name);
    a.serial_number = std::move(serial);
    a.kind = kind;
    return a;
}

// The line joins name, kind and clock with slashes. A serial number adds brackets after the name;
// in "DE-SoC [1-1]" the brackets belong to the name itself, as that adapter has no serial.
TEST(InterfaceStatusLine, NamesTheAdapterItsKindAndWhoClocksIt) {
    struct Case {
        std::optional<AdapterDescriptor> adapter;
        std::optional<std::string> tck_mhz;
        std::string line;
    };
    // The clock text is inserted as given, so "4.286" becomes "TCK 4.286 MHz". Without one, the
    // adapter's kind chooses the words that say what manages the clock.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "No adapter connected"},
        {adapter("C232HM-DDHSL-0", std::nullopt, AdapterKind::FtdiMpsse), "6.000",
         "C232HM-DDHSL-0 / FTDI MPSSE / TCK 6.000 MHz"},
        {adapter("Dual RS232-HS", "FT4X2Y", AdapterKind::FtdiMpsse), "4.286", "Dual RS232-HS [FT4X2Y] / FTDI MPSSE / TCK 4.286 MHz"},
        {adapter("DE-SoC [1-1]", std::nullopt, AdapterKind::UsbBlaster), std::nullopt, "DE-SoC [1-1] / USB-Blaster / TCK Quartus managed"},
        {adapter("Digilent", "210299", AdapterKind::XilinxVivado), std::nullopt,
         "Digilent [210299] / AMD/Xilinx via Vivado / TCK Vivado hw_server managed"},
        {adapter("HW-USBN-2B", std::nullopt, AdapterKind::Lattice), std::nullopt, "HW-USBN-2B / Lattice USB / TCK tool managed"},
        // A link that clocks itself is shown with its clock whatever its kind.
        {adapter("HW-USBN-2B", std::nullopt, AdapterKind::Lattice), "1.000", "HW-USBN-2B / Lattice USB / TCK 1.000 MHz"},
    };
    for (const Case& c : cases) EXPECT_EQ(interface_status_line(false, c.adapter, c.tck_mhz), c.line);
}

TEST(InterfaceFileChooser, OnlyForAnFtdiBoardOpenocdDrivesWhileNothingIsConnected) {
    AdapterDescriptor board = adapter("Dual RS232-HS", "FT8ZQ1B", AdapterKind::OpenOcd);
    board.vid = 0x0403;
    board.pid = 0x6010;
    // Differs from board by the interface file alone, so cases 0 and 1 compare the placeholder
    // text with a file already chosen.
    AdapterDescriptor chosen = board;
    chosen.interface_config = "interface/ftdi/digilent-hs1.cfg";
    AdapterDescriptor probe = adapter("J-Link", "000123", AdapterKind::OpenOcd);
    probe.vid = 0x1366;
    probe.interface_config = "interface/jlink.cfg";
    AdapterDescriptor server = adapter("OpenOCD remote_bitbang h:1", std::nullopt, AdapterKind::OpenOcd);
    server.remote_bitbang = "h:1";
    // Keeps the board's USB ids and changes the kind, which shows that the ids by themselves do
    // not bring up the chooser.
    AdapterDescriptor direct = board;
    direct.kind = AdapterKind::FtdiMpsse;
    // The selected numbers in the cases are indexes into this list, so its order must stay in step
    // with them.
    const std::vector<AdapterDescriptor> list = {board, chosen, probe, server, direct};
    struct Case {
        std::optional<std::size_t> selected;
        bool connected;
        std::optional<std::string> shown;
    };
    // An empty optional hides the chooser, while a string is the text it shows. Index 5 is one
    // past the end of the list: a stale selection has to hide the chooser, not read outside the
    // list.
    const Case cases[] = {
        {0, false, std::string(CHOOSE_INTERFACE_FILE)},
        {1, false, "interface/ftdi/digilent-hs1.cfg"},
        {1, true, std::nullopt},  // the connection runs with the file it was opened with
        {2, false, std::nullopt},  // a probe's file comes with it
        {3, false, std::nullopt},
        {4, false, std::nullopt},  // FTDI's library drives it
        {std::nullopt, false, std::nullopt},
        {5, false, std::nullopt},
    };
    // The 99 stands for "nothing selected" in the failure message and plays no part in the check.
    for (const Case& c : cases)
        EXPECT_EQ(interface_file_chooser(list, c.selected, c.connected), c.shown) << c.selected.value_or(99) << c.connected;
}

TEST(De1SocNote, OnlyTheBoardsHpsAndFpgaPairWithTheFpgaAsTarget) {
    struct Case {
        const char* what;
        std::vector<backends::ChainDevice> devices;
        std::optional<std::size_t> target;
        bool shown;
    };
    const backends::ChainDevice hps{"4BA00477", "SOCVHPS", 1, true};
    const backends::ChainDevice fpga{"02D120DD", "5CSEMA5", 2, false};
    // Each refused case breaks one condition. The lone FPGA is a valid target at index 0 but lacks
    // its HPS partner, and in the last case the HPS is there but the target has another IDCODE.
    const std::vector<Case> cases = {
        {"the board", {hps, fpga}, 1, true},
        {"no capture target", {hps, fpga}, std::nullopt, false},
        {"the FPGA alone", {fpga}, 0, false},
        {"another FPGA", {hps, {"11111111", "X", 2, false}}, 1, false},
    };
    for (const Case& c : cases) {
        backends::ChainScanReport chain;
        chain.devices = c.devices;
        chain.capture_target = c.target;
        EXPECT_EQ(de1_soc_note_shown(chain), c.shown) << c.what;
    }
}

TEST(DeveloperTools, OnlyATrimmedOneOpensTheSection) {
    struct Case {
        std::optional<std::string> value;
        bool enabled;
    };
    // The value is compared as text after trimming, so "01" is refused although it equals 1 as a
    // number, and the space inside "1 1" stays. The ideographic space is split from the "1"
    // because a hex escape takes in each hex digit that follows: "\x801" would be read as one
    // escape.
    const Case cases[] = {
        {"1", true},      {" 1 ", true},     {"\t1\n", true},  {"\xE3\x80\x80" "1", true},  // ideographic space
        {std::nullopt, false}, {"", false},  {"true", false},  {"01", false},
        {"1 1", false},   {"yes", false},    {"1\xFF", false},  // not UTF-8
    };
    for (const Case& c : cases) EXPECT_EQ(developer_tools_enabled(c.value), c.enabled) << (c.value ? *c.value : "(unset)");
}

// Either flag on its own is enough to disable the check.
TEST(IoDemoCheck, WaitsForTheCaptureAndTheCpuJobs) {
    EXPECT_TRUE(io_demo_check_enabled(false, false));
    EXPECT_FALSE(io_demo_check_enabled(true, false));
    EXPECT_FALSE(io_demo_check_enabled(false, true));
}

TEST(IoDemoCheck, StatusFallsBackToInconclusiveWhenTheAnalysisHasNoStatusText) {
    using nlohmann::json;
    struct Case {
        json document;
        std::string status;
    };
    // The status counts when it is a string inside an "analysis" object. A number, an empty
    // object, a plain string under "analysis" and a status at the top level all fall back. So do
    // an array and a null document, where a lookup by key throws in nlohmann::json unless the type
    // is tested first.
    const Case cases[] = {
        {json{{"analysis", {{"status", "PASS_TREND_ONLY"}}}}, "PASS_TREND_ONLY"},
        {json{{"analysis", {{"status", 3}}}}, "INCONCLUSIVE"},
        {json{{"analysis", json::object()}}, "INCONCLUSIVE"},
        {json{{"analysis", "PASS"}}, "INCONCLUSIVE"},
        {json{{"status", "PASS"}}, "INCONCLUSIVE"},
        {json::array(), "INCONCLUSIVE"},
        {json(), "INCONCLUSIVE"},
    };
    for (const Case& c : cases) EXPECT_EQ(io_demo_status(c.document), c.status) << c.document.dump();
    EXPECT_EQ(io_demo_check_log_line("INCONCLUSIVE"),
              "qm_io_demo latest-capture analysis: INCONCLUSIVE; Flash/cold-boot/electrical acceptance is not inferred.");
}

TEST(IoDemoCheck, SnapshotWritesTheNumbersAsJsonAndNullWhenMissing) {
    using nlohmann::json;
    // Numbers appear as JSON writes them, so 10500000 gets no separators and 0.5 below keeps its
    // fraction. The closing words are the same for each status.
    EXPECT_EQ(io_demo_snapshot_line(false, json{{"analysis", {{"status", "FAIL"}, {"sample_count", 12000}, {"span_us", 10500000}}}}),
              "FAIL; samples 12000; span 10500000 us; hardware acceptance NOT PROVEN");
    // Each field falls back separately: the sample count is shown although the status and the span
    // are missing.
    EXPECT_EQ(io_demo_snapshot_line(false, json{{"analysis", {{"sample_count", 0.5}}}}),
              "INCONCLUSIVE; samples 0.5; span null us; hardware acceptance NOT PROVEN");
    EXPECT_EQ(io_demo_snapshot_line(false, json{{"reason", "No completed capture available."}}),
              "INCONCLUSIVE; samples null; span null us; hardware acceptance NOT PROVEN");
}

TEST(WaveformValidationRows, ShowCountsIntervalsActivityAndTheGate) {
    analysis::validation::WaveformValidation v;
    v.sample_count = 12000;
    v.signal_count = 8;
    // Chosen to show the rounding to three decimals: 1.0004 becomes 1.000, and 2.25 is padded to
    // 2.250.
    v.average_interval_ms = 1.0004;
    v.max_interval_ms = 2.25;
    v.active_lane_count = 3;
    v.transition_count = 417;
    v.proof_gate.status = "pass";
    v.proof_gate.passed_count = 7;
    v.proof_gate.total_count = 7;
    // The gate's lower-case "pass" is shown in capitals with passed over total. The first three
    // rows name no tone and so rely on the default.
    EXPECT_EQ(waveform_validation_rows(false, v),
              (std::vector<ValidationGridRow>{
                  {"Samples / signals", "12000 / 8"},
                  {"Average / max interval", "1.000 ms / 2.250 ms"},
                  {"Activity", "3 active lanes / 417 transitions"},
                  {"UI proof gate", "PASS (7/7)", ValidationTone::Passed},
              }));

    // Missing intervals read "n/a" without the unit, and the row stays in place, so the gate is
    // still row 3.
    v.average_interval_ms.reset();
    v.max_interval_ms.reset();
    v.proof_gate.status = "fail";
    v.proof_gate.passed_count = 4;
    const auto rows = waveform_validation_rows(false, v);
    EXPECT_EQ(rows[1].value, "n/a / n/a");
    EXPECT_EQ(rows[3], (ValidationGridRow{"UI proof gate", "FAIL (4/7)", ValidationTone::NotPassed}));
}

}  // namespace
}  // namespace qv::app::view
