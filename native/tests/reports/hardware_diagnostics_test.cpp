/*
 * Builds a complete set of diagnostics inputs and checks the JSON document made from it, as a
 * whole against a golden file and row by row for its readiness section. Snapshot owns the data and
 * wires it into the inputs; each test then changes one part and builds the document again. Further
 * tests cover absent parts, the limit on log entries and the count of observable pins.
 */
#include "reports/hardware_diagnostics.h"

#include "analysis/validation/proof_checks.h"
#include "base/json/json_tree.h"
#include "support/sample_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qv::reports {
namespace {

using nlohmann::json;

// Entries are numbered from 1, so "entry 51" is the 51st. The level is i % 5 and cycles through
// the values 0 to 4.
std::vector<activity::ActivityLogEntry> log_of(std::size_t count) {
    std::vector<activity::ActivityLogEntry> log;
    for (std::size_t i = 1; i <= count; ++i)
        log.push_back({"00:01:00.000", "entry " + std::to_string(i), i, static_cast<activity::LogLevel>(i % 5)});
    return log;
}

// Adapters, a chain, two devices, one proof-check run and a terminal: every section filled.
struct Snapshot {
    // The members below are the storage behind in, which keeps plain pointers to the first
    // adapter, the chain, the first device and the validation. A copy of a Snapshot would still
    // point into the original, and adding to adapters or devices later could move their elements
    // and leave those pointers dangling.
    std::vector<backends::AdapterDescriptor> adapters{
        {"USB-Blaster", std::string("91d28408"), 0x09fb, 0x6001, 1, 4, backends::AdapterKind::UsbBlaster},
        {"C232HM-DDHSL-0", std::nullopt, 0x0403, 0x6014, 0, 0, backends::AdapterKind::FtdiMpsse}};
    backends::ChainScanReport chain{0, {{"02D120DD", "5CSEMA5", 1, false}}, "1) USB-Blaster [1-4]", std::string("USB-Blaster")};
    std::vector<model::JtagDevice> devices{test::sample_device(), model::JtagDevice{}};
    std::vector<activity::ActivityLogEntry> log = log_of(3);
    std::vector<model::HistorySample> rows{{{0, 1}, {}, 0, 0}, {{1, 1}, {}, 1, 1000}};
    // Evaluated while the members are being initialised, so devices and rows have to stay declared
    // above it.
    analysis::validation::WaveformValidation validation =
        analysis::validation::evaluate_proof_checks(devices[0], rows, "usb-blaster-quartus-microseconds");
    DiagnosticsInputs in;

    Snapshot() {
        // The second device keeps its defaults apart from the id, so the document also shows a
        // device with next to nothing filled in.
        devices[1].id = "bare";
        in.adapters = adapters;
        in.selected_adapter_index = 0;
        in.connected_adapter = &adapters[0];
        in.requested_tck_hz = 6'000'000;
        in.chain = &chain;
        in.tools = {.jtagconfig = "/opt/intelFPGA/quartus/bin/jtagconfig",
                    .quartus_stp = "/opt/intelFPGA/quartus/bin/quartus_stp",
                    .vivado = std::nullopt};
        in.devices = devices;
        in.selected_device = &devices[0];
        // The NaN stands for a rate that has no value. JSON cannot hold it, so it has to come out
        // as null.
        in.scan_stats = {.received = 2, .scans_per_second = std::nan(""), .effective_samples_per_second = 1.5,
                         .buffered_samples = 0, .capacity = 32768, .dropped_samples = 0, .running = false};
        in.sample_count = 2;
        in.retained_validation_sample_count = 2;
        in.source = "usb-blaster-quartus-microseconds";
        in.validation = &validation;
        in.qm_io_demo_analysis = {{"available", false}, {"hardware_acceptance", "NOT_PROVEN"}, {"reason", "r"}};
        in.terminal = {.baud_rate = 115200, .connected = true, .log_enabled = true, .log_path = "/tmp/term.log",
                       .macro_enabled = true, .macro_running = false, .selected_port = "/dev/ttyUSB0"};
        in.status_text = "Capture stopped";
        in.log = log;
        // A fixed time keeps the document the same on each run, which the golden comparison needs.
        in.generated_at_unix_ms = 1'765'000'000'456;
    }
};

std::string pretty(const json& doc) {
    std::string out;
    auto writer = base::json::JsonWriter::into(out, base::json::JsonStyle::Pretty);
    base::json::write_json_tree(writer, doc);
    return out;
}

TEST(HardwareDiagnostics, DocumentMatchesItsGoldenFile) {
    Snapshot s;
    const std::string text = pretty(hardware_diagnostics_json(s.in));
    const auto path = std::filesystem::path(QV_TEST_FIXTURES) / "reports" / "hardware_diagnostics.json";
    // With QV_UPDATE_GOLDEN set, the golden file is rewritten first and then read back, so the
    // comparison passes in that run. Look at the changed file before keeping it.
    if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) std::ofstream(path, std::ios::binary) << text;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream golden;
    // A golden file that cannot be opened leaves this text empty, so the comparison fails instead
    // of passing unnoticed.
    golden << in.rdbuf();
    EXPECT_EQ(text, golden.str());
    // The same name the support summary gives this build.
    EXPECT_EQ(hardware_diagnostics_json(s.in).at("application").at("platform"), "linux");
}

// Finds a row by its id, so the tests don't depend on the order of rows. The reference points into
// doc, which must outlive it. An unknown id throws, and that fails the test.
const json& readiness(const json& doc, std::string_view id) {
    for (const json& row : doc.at("readiness"))
        if (row.at("id") == id) return row;
    throw std::runtime_error("no readiness row");
}

TEST(HardwareDiagnostics, ReadinessFollowsTheSections) {
    struct Case {
        std::string_view name;
        // Edits a fresh Snapshot before the document is built. An empty function checks the
        // snapshot as it stands.
        std::function<void(Snapshot&)> change;
        std::string_view id;
        bool pass;
        // Held as JSON because some rows give a text and others a number, such as the device count
        // of the chain.
        json detail;
    };
    const Case cases[] = {
        {"adapters found", [](Snapshot&) {}, "usb_detected", true, "2 supported adapter(s)"},
        {"no adapters",
         [](Snapshot& s) {
             // The list, the connected adapter and the index are cleared together, so the inputs
             // don't name an adapter that is no longer listed.
             s.in.adapters = {};
             s.in.connected_adapter = nullptr;
             s.in.selected_adapter_index.reset();
         },
         "usb_detected", false, "0 supported adapter(s)"},
        {"not connected", [](Snapshot& s) { s.in.connected_adapter = nullptr; }, "adapter_connected", false, "not connected"},
        {"only jtagconfig", [](Snapshot& s) { s.in.tools.quartus_stp.reset(); }, "quartus_jtag_tools", false,
         "jtagconfig and quartus_stp"},
        {"vivado missing", [](Snapshot&) {}, "amd_xilinx_vivado", false, "Vivado not found"},
        {"vivado found", [](Snapshot& s) { s.in.tools.vivado = "/opt/Xilinx/bin/vivado"; }, "amd_xilinx_vivado", true,
         "/opt/Xilinx/bin/vivado"},
        {"chain held", [](Snapshot&) {}, "jtag_chain", true, 1},
        {"no chain", [](Snapshot& s) { s.in.chain = nullptr; }, "jtag_chain", false, 0},
        {"empty chain", [](Snapshot& s) { s.chain.devices.clear(); }, "jtag_chain", false, 0},
        {"model ready", [](Snapshot&) {}, "bsdl_bsr", true, "IR 10 / BSR Some(9)"},
        {"no BSR length", [](Snapshot& s) { s.devices[0].bsr_length.reset(); }, "bsdl_bsr", false, "IR 10 / BSR None"},
        {"one sample", [](Snapshot& s) { s.in.sample_count = 1; }, "waveform_data", false, 1},
        {"not validated", [](Snapshot& s) { s.in.validation = nullptr; }, "stable_le_1ms_hardware_proof", false,
         "not validated"},
        {"checks failed", [](Snapshot&) {}, "stable_le_1ms_hardware_proof", false, "fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Snapshot for each case keeps one change from leaking into the next. Cases that
        // edit s.chain or s.devices take effect because in points at those members.
        Snapshot s;
        c.change(s);
        const json doc = hardware_diagnostics_json(s.in);
        EXPECT_EQ(readiness(doc, c.id).at("pass"), c.pass);
        EXPECT_EQ(readiness(doc, c.id).at("detail"), c.detail);
    }
}

TEST(HardwareDiagnostics, AbsentPartsAreNullAndLogsKeepTheNewestHundred) {
    Snapshot s;
    s.in.adapters = {};
    s.in.connected_adapter = nullptr;
    s.in.selected_adapter_index.reset();
    s.in.chain = nullptr;
    s.in.validation = nullptr;
    s.in.terminal.selected_port.reset();
    s.in.terminal.log_path.reset();
    // Of 150 entries the newest 100 are kept, so the first one left is 150 - 100 + 1 = 51. The
    // kept entries stay in their order, oldest first.
    const auto log = log_of(150);
    s.in.log = log;
    const json doc = hardware_diagnostics_json(s.in);
    const json& hw = doc.at("hardware");
    EXPECT_EQ(hw.at("detected_adapters"), json::array());
    EXPECT_TRUE(hw.at("selected_adapter_index").is_null());
    EXPECT_TRUE(hw.at("connected_adapter").is_null());
    // The actual clock is null without a connected adapter, while the requested one is still
    // reported.
    EXPECT_TRUE(hw.at("actual_tck_hz").is_null());
    EXPECT_EQ(hw.at("requested_tck_hz"), 6'000'000);
    EXPECT_TRUE(hw.at("jtag_chain").is_null());
    EXPECT_TRUE(doc.at("capture").at("validation").is_null());
    EXPECT_TRUE(doc.at("capture").at("scans_per_second").is_null()) << "a NaN rate is null, not a string or 0";
    EXPECT_TRUE(doc.at("terminal").at("selected_port").is_null());
    EXPECT_EQ(doc.at("recent_logs").size(), 100u);
    EXPECT_EQ(doc.at("recent_logs").front().at("message"), "entry 51");
    EXPECT_EQ(doc.at("recent_logs").back().at("message"), "entry 150");

    // An empty log gives an empty array, not null, unlike the absent parts above.
    s.in.log = {};
    EXPECT_EQ(hardware_diagnostics_json(s.in).at("recent_logs"), json::array());
}

TEST(HardwareDiagnostics, ObservablePinsNeedVisibilityADigitalKindAndACaptureCell) {
    model::JtagDevice d;
    // Each pin after the first two breaks exactly one condition: the third is hidden, the fourth
    // is a power pin and the fifth has no boundary cell. The first two count, since Z is treated
    // as a digital kind, which gives 2.
    auto add = [&d](model::PinDirection direction, bool visible, std::optional<std::uint32_t> cell) {
        model::Pin p;
        p.direction = direction;
        p.visible = visible;
        p.bsr_cell = cell;
        d.pins.push_back(p);
    };
    add(model::PinDirection::Input, true, 1);
    add(model::PinDirection::Z, true, 2);
    add(model::PinDirection::Output, false, 3);
    add(model::PinDirection::Power, true, 4);
    add(model::PinDirection::Bidir, true, std::nullopt);
    EXPECT_EQ(observable_pin_count(d), 2u);
}

}  // namespace
}  // namespace qv::reports
