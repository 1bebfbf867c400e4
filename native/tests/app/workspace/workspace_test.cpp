#include "app/main_app.h"
#include "support/controller_state.h"
#include "app/workspace/workspace_preparation.h"

#include "app/workspace/workspace_controller.h"
#include "app/terminal/terminal_controller.h"
#include "formats/workspace/workspace_writer.h"
#include "support/pty_board.h"
#include "support/sample_device.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

using namespace qv;
using namespace qv::app;

namespace {

class WorkspaceOps : public ::testing::Test {
protected:
    MainApp fresh_app(std::vector<std::string> serial_ports = {}) {
        StartupInputs inputs;
        inputs.per_user_folder = dir_.path();
        inputs.extra_serial_ports = std::move(serial_ports);
        return MainApp::create(inputs);
    }
    std::filesystem::path file(std::string_view name) const { return dir_.path() / name; }

    static const activity::ActivityLogEntry& last_line(const MainApp& app) { return app.services().activity().activity_log.entries.back(); }

    // Sets up two devices with renamed and reordered pins, a Bus and non-default preferences.
    static void build_rich_setup(MainApp& app) {
        model::JtagDevice u1 = test::sample_device();
        model::JtagDevice u2 = test::sample_device();
        u2.id = "bsdl-U2";
        u2.name = "U2";
        u2.sample_instruction.reset();
        u2.pins[0].custom_name = "SYS_CLK";
        u2.pins[0].display_order = 2;
        u2.pins[2].display_order = 0;
        u2.pins[1].visible = false;
        app.model().devices() = {u1, u2};
        app.model().set_selected_index(1);

        model::BusGroup bus;
        bus.device_id = "bsdl-U2";
        bus.device_name = "U2";
        bus.name = "CTRL";
        bus.msb_index = 1;
        bus.lsb_index = 0;
        bus.pins = {{"pin-U1-0", "A1", "TCK"}, {"pin-U1-1", "V16", "IOV16"}};
        bus.collapse_member_rows = true;
        app.pins().replace_buses({bus});

        app.capture().settings().tck_hz = 6'000'000;
        app.capture().settings().sample_interval_us = 500;
        app.capture().settings().scan_batch_size = 16;
        app.capture().settings().scan_buffer_capacity = 65'536;
        app.capture().waveform().view().micros_per_div = 20'000.0;
        app.capture().waveform().view().scale_index = 7;
        app.capture().settings().follow_tail = false;
        app.capture().waveform().view().show_input_trace = false;
        app.capture().waveform().history().apply_storage_settings(capture::HistoryStorageMode::MemoryOnly, 1024, 20);
        app.capture().waveform().history().keep_previous_scans(false);
        TerminalForm& terminal = app.terminal().form();
        terminal.baud_rate = 57'600;
        terminal.macro_text = "send \"boot\"";
        terminal.line_ending = terminal::LineEnding::Cr;
        terminal.local_echo = true;
        terminal.show_timestamps = true;
        terminal.macro_enabled = false;
        terminal.tera_term_compatible = false;
    }

    test::TempFolder dir_;
};

TEST_F(WorkspaceOps, SaveLoadSaveGivesTheSameBytesAndRestoresTheSetUp) {
    MainApp source = fresh_app();
    build_rich_setup(source);
    ASSERT_TRUE(source.workspace().save_workspace_to(file("a.qmworkspace")).ok());
    EXPECT_EQ(last_line(source).message, "Saved workspace to " + file("a.qmworkspace").string() + ".");
    EXPECT_EQ(last_line(source).level, LogLevel::Success);

    MainApp target = fresh_app();
    target.capture().waveform().set_source("recording-file");
    ASSERT_TRUE(target.workspace().load_workspace_from(file("a.qmworkspace")).ok());
    EXPECT_EQ(last_line(target).message, "Loaded workspace " + file("a.qmworkspace").string() + " with 2 device(s).");
    ASSERT_TRUE(target.workspace().save_workspace_to(file("b.qmworkspace")).ok());
    EXPECT_EQ(test::read_file(file("b.qmworkspace")), test::read_file(file("a.qmworkspace")));

    ASSERT_EQ(target.model().devices().size(), 2u);
    EXPECT_EQ(target.model().devices()[1].pins[0].custom_name, "SYS_CLK");
    EXPECT_EQ(target.model().devices()[1].pins[2].display_order, 0u);
    EXPECT_FALSE(target.model().devices()[1].pins[1].visible);
    EXPECT_TRUE(target.model().devices()[0].sample_needs_review) << "a SAMPLE instruction from a file asks for review";
    EXPECT_FALSE(target.model().devices()[1].sample_needs_review);
    EXPECT_EQ(target.model().selected_index(), 1u);
    EXPECT_EQ(target.pins().state().bus_groups, source.pins().state().bus_groups);
    EXPECT_EQ(target.capture().settings().tck_hz, 6'000'000u);
    EXPECT_EQ(target.capture().waveform().view().micros_per_div, 20'000.0);
    EXPECT_EQ(target.capture().waveform().view().time_scale_unit, capture::TimeScaleUnit::Milliseconds);
    EXPECT_FALSE(target.capture().settings().follow_tail);
    EXPECT_EQ(target.capture().waveform().history().storage_mode(), capture::HistoryStorageMode::MemoryOnly);
    EXPECT_EQ(target.terminal().preferences(), source.terminal().preferences());
    EXPECT_EQ(target.terminal().form().baud_rate, 57'600u) << "the terminal itself takes the file's settings";
    EXPECT_EQ(target.terminal().form().line_ending, terminal::LineEnding::Cr);
    EXPECT_FALSE(target.terminal().form().macro_enabled);
    EXPECT_FALSE(target.terminal().form().tera_term_compatible);
    EXPECT_TRUE(target.terminal().form().show_timestamps);
    const nlohmann::json saved = nlohmann::json::parse(test::read_file(file("a.qmworkspace")));
    EXPECT_EQ(saved["terminal"]["macro_text"], "send \"boot\"") << "the file holds what the terminal shows";
    EXPECT_EQ(saved["terminal"]["line_ending"], "cr");
    EXPECT_EQ(target.capture().waveform().source(), "empty");
    EXPECT_EQ(target.window().central_tab(), CentralTab::Device);
}

TEST_F(WorkspaceOps, RefusedFilesChangeNothingAndKeepACaptureRunning) {
    MainApp source = fresh_app();
    source.model().devices().clear();
    ASSERT_TRUE(source.workspace().save_workspace_to(file("empty.qmworkspace")).ok()) << "a set-up without devices still saves";

    test::write_file(file("bad.json"), R"({"tck_hz": -1})");
    test::write_file(file("v1.json"), R"({"schema": "quellmar.workspace.v1", "devices": [{}]})");
    test::write_file(file("huge.json"), std::string(16 * 1024 * 1024 + 1, ' '));
    const struct {
        std::filesystem::path path;
        std::string message;
        std::string status;  // where the user looks: what failed and why
    } cases[] = {
        {file("empty.qmworkspace"), "Workspace contains no JTAG devices", "Workspace contains no JTAG devices"},
        {file("bad.json"), "Invalid Quellmar workspace JSON", "Invalid Quellmar workspace JSON"},
        {file("v1.json"), "Unsupported workspace schema: quellmar.workspace.v1", "Unsupported workspace schema: quellmar.workspace.v1"},
        {file("missing.json"), "Unable to read " + file("missing.json").string(),
         file("missing.json").string() + ": No such file or directory (os error 2)"},
        {file("huge.json"), "Unable to read " + file("huge.json").string(), file("huge.json").string() + " is larger than 16 MiB"},
        {dir_.path(), "Unable to read " + dir_.path().string(), dir_.path().string() + " is not a regular file"},
    };
    MainApp app = fresh_app();
    build_rich_setup(app);
    qv::test::capture_state(app).scan_running = true;
    app.capture().waveform().set_source("live");
    const std::string before = formats::workspace::write_workspace(app.workspace().workspace_snapshot());
    ASSERT_TRUE(app.workspace().save_workspace_to(file("good.qmworkspace")).ok());
    for (const auto& c : cases) {
        const auto result = app.workspace().load_workspace_from(c.path);
        ASSERT_FALSE(result.ok()) << c.path;
        EXPECT_EQ(result.error().message(), c.message);
        EXPECT_EQ(last_line(app).message, c.message);
        EXPECT_EQ(last_line(app).level, LogLevel::Error);
        EXPECT_EQ(app.services().status_text(), "Workspace not loaded: " + c.status);
        EXPECT_EQ(formats::workspace::write_workspace(app.workspace().workspace_snapshot()), before) << c.path;
        EXPECT_TRUE(qv::test::capture_state(app).scan_running);
        EXPECT_EQ(app.capture().waveform().source(), "live");
    }
    // A load that works after them says so where the refusal stood.
    ASSERT_TRUE(app.workspace().load_workspace_from(file("good.qmworkspace")).ok());
    EXPECT_EQ(app.services().status_text(), "Loaded workspace " + file("good.qmworkspace").string() + " with 2 device(s).");
}

TEST_F(WorkspaceOps, LoadedValuesAreBroughtIntoRange) {
    const std::string devices = R"([{"id": "a", "pins": [{"id": "p"}]}, {"id": "b"}, {"id": "c"}])";
    struct Case {
        std::string members;
        void (*check)(const MainApp&);
    };
    const Case cases[] = {
        {R"("tck_hz": 500000, "scan_batch_size": 1000, "scan_buffer_capacity": 10, "selected_device": 7)",
         [](const MainApp& a) {
             EXPECT_EQ(a.capture().settings().tck_hz, 1'000'000u);
             EXPECT_EQ(a.capture().settings().scan_batch_size, 256u);
             EXPECT_EQ(a.capture().settings().scan_buffer_capacity, 1024u);
             EXPECT_EQ(a.model().selected_index(), 2u);
             EXPECT_EQ(a.capture().settings().sample_interval_us, 1000u) << "missing interval";
         }},
        {R"("tck_hz": 30000000, "sample_interval_us": 0, "scan_buffer_capacity": 5000000)",
         [](const MainApp& a) {
             EXPECT_EQ(a.capture().settings().tck_hz, 24'000'000u);
             EXPECT_EQ(a.capture().settings().sample_interval_us, 10u);
             EXPECT_EQ(a.capture().settings().scan_buffer_capacity, 1'000'000u);
         }},
        {R"("tck_hz": 0, "scan_batch_size": 0, "scan_buffer_capacity": 0, "sample_interval_us": 100000000)",
         [](const MainApp& a) {
             EXPECT_EQ(a.capture().settings().tck_hz, 7'000'000u) << "0 keeps the current frequency";
             EXPECT_EQ(a.capture().settings().scan_batch_size, 8u);
             EXPECT_EQ(a.capture().settings().scan_buffer_capacity, 4096u);
             EXPECT_EQ(a.capture().settings().sample_interval_us, 60'000'000u);
             EXPECT_EQ(a.capture().waveform().view().micros_per_div, 10'000.0) << "no waveform object: 10 ms";
             EXPECT_EQ(a.capture().waveform().view().scale_index, 6u);
             EXPECT_TRUE(a.capture().settings().follow_tail);
             EXPECT_EQ(a.capture().waveform().history().ram_buffer_mib(), 512u);
             EXPECT_EQ(a.capture().waveform().history().storage_limit_gib(), 10u);
         }},
        {R"("waveform": {"scale_index": 25, "ram_buffer_mib": 0, "storage_limit_gib": 5000})",
         [](const MainApp& a) {
             EXPECT_EQ(a.capture().waveform().view().micros_per_div, 60'000'000.0);
             EXPECT_EQ(a.capture().waveform().view().scale_index, 18u);
             EXPECT_EQ(a.capture().waveform().view().time_scale_unit, capture::TimeScaleUnit::Minutes);
             EXPECT_EQ(a.capture().waveform().history().ram_buffer_mib(), 128u);
             EXPECT_EQ(a.capture().waveform().history().storage_limit_gib(), 2048u);
         }},
        {R"("waveform": {"micros_per_div": 50, "ram_buffer_mib": 100000, "storage_limit_gib": 0, "history_storage_mode": "disk_always"})",
         [](const MainApp& a) {
             EXPECT_EQ(a.capture().waveform().view().micros_per_div, 100.0);
             EXPECT_EQ(a.capture().waveform().view().time_scale_unit, capture::TimeScaleUnit::Microseconds);
             EXPECT_EQ(a.capture().waveform().history().ram_buffer_mib(), 8192u);
             EXPECT_EQ(a.capture().waveform().history().storage_limit_gib(), 1u);
             EXPECT_TRUE(a.capture().waveform().history().disk_spill_active());
         }},
        {R"("waveform": {"micros_per_div": 1e9}, "terminal": {"baud_rate": 0}, "schema": "quellmar.workspace.v2")",
         [](const MainApp& a) {
             EXPECT_EQ(a.capture().waveform().view().micros_per_div, 60'000'000.0);
             EXPECT_EQ(a.terminal().form().baud_rate, 300u);
             EXPECT_EQ(a.terminal().form().macro_text, "") << "the current format clears the macro text";
         }},
        {R"("waveform": {"micros_per_div": -3, "scale_index": 2}, "terminal": {"baud_rate": 10000000})",
         [](const MainApp& a) {
             EXPECT_EQ(a.capture().waveform().view().micros_per_div, 500.0) << "ladder entry of step 2";
             EXPECT_EQ(a.terminal().form().baud_rate, 10'000'000u);
             EXPECT_EQ(a.terminal().form().macro_text, "keep me") << "an earlier file keeps the macro text";
         }},
    };
    for (const Case& c : cases) {
        MainApp app = fresh_app();
        app.capture().settings().tck_hz = 7'000'000;
        app.capture().settings().scan_batch_size = 8;
        app.capture().settings().scan_buffer_capacity = 4096;
        app.terminal().form().macro_text = "keep me";
        test::write_file(file("w.json"), "{\"devices\": " + devices + ", " + c.members + "}");
        ASSERT_TRUE(app.workspace().load_workspace_from(file("w.json")).ok()) << c.members;
        c.check(app);
    }
}

TEST_F(WorkspaceOps, LoadingStopsARunningCaptureAndEmptiesTheWaveform) {
    MainApp source = fresh_app();
    ASSERT_TRUE(source.workspace().save_workspace_to(file("w.qmworkspace")).ok());

    MainApp app = fresh_app();
    qv::test::capture_state(app).scan_running = true;
    app.capture().waveform().load_recording({{{1}, {}, 0, 0}, {{0}, {}, 1, 1000}}, {0}, {}, {});
    qv::test::capture_state(app).waveform_validation = analysis::validation::WaveformValidation{};
    ASSERT_TRUE(app.workspace().load_workspace_from(file("w.qmworkspace")).ok());
    EXPECT_FALSE(qv::test::capture_state(app).scan_running);
    EXPECT_TRUE(app.capture().waveform().history().memory_samples().empty());
    EXPECT_FALSE(app.capture().waveform_validation());
}

TEST_F(WorkspaceOps, LoadingDisconnectsTheTerminalAndARefusedLoadLeavesItConnected) {
    MainApp source = fresh_app();
    ASSERT_TRUE(source.workspace().save_workspace_to(file("w.qmworkspace")).ok());
    test::write_file(file("bad.qmworkspace"), "{\"devices\": []}");

    test::PtyBoard board;
    MainApp app = fresh_app({board.port_path()});
    const auto& ports = app.terminal().state().ports;
    app.terminal().form().selected_index = static_cast<std::size_t>(std::find(ports.begin(), ports.end(), board.port_path()) - ports.begin());
    ASSERT_TRUE(app.terminal().connect().ok());
    const std::size_t lines = app.terminal().state().screen.lines.size();
    ASSERT_FALSE(app.workspace().load_workspace_from(file("bad.qmworkspace")).ok());
    EXPECT_TRUE(app.terminal().state().connected);
    EXPECT_EQ(app.terminal().state().screen.lines.size(), lines);

    ASSERT_TRUE(app.workspace().load_workspace_from(file("w.qmworkspace")).ok());
    EXPECT_FALSE(app.terminal().state().connected);
    ASSERT_FALSE(app.terminal().state().screen.lines.empty());
    EXPECT_EQ(app.terminal().state().screen.lines.back().text, "Disconnected");
    const auto& entries = app.services().activity().activity_log.entries;
    const auto warned = std::find_if(entries.begin(), entries.end(), [](const auto& e) {
        return e.message == "Terminal disconnected before loading workspace settings.";
    });
    ASSERT_NE(warned, entries.end());
    EXPECT_EQ(warned->level, LogLevel::Warning);
    EXPECT_EQ(last_line(app).message.rfind("Loaded workspace ", 0), 0u);
}

TEST(WorkspacePreparation, SelectedSignalsShowOnlyTheListedPins) {
    model::JtagDevice device;
    device.id = "u1";
    model::Pin a3;
    a3.id = "u1-a3";
    a3.name = "A3";
    a3.custom_name = "RESET_N";
    model::Pin b4;
    b4.id = "u1-b4";
    b4.name = "B4";
    device.pins = {a3, b4};
    for (const char* key : {"u1_RESET_N", "u1_A3", "u1-a3::RESET_N"}) {
        std::vector<model::JtagDevice> devices{device};
        apply_selected_signals(devices, std::vector<std::string>{key});
        EXPECT_TRUE(devices[0].pins[0].visible) << key;
        EXPECT_FALSE(devices[0].pins[1].visible) << key;
    }
    std::vector<model::JtagDevice> devices{device};
    apply_selected_signals(devices, std::vector<std::string>{"u1_reset_n", "u1-b4::b4"});
    EXPECT_FALSE(devices[0].pins[0].visible) << "keys compare exactly";
    EXPECT_FALSE(devices[0].pins[1].visible);
}

TEST(WorkspacePreparation, BusesThatDoNotResolveAreDroppedAndEqualDisplayOrdersFallBackToListOrder) {
    formats::workspace::WorkspaceFile file;
    for (const char* id : {"u1", "u2"}) {
        model::JtagDevice device;
        device.id = id;
        device.name = std::string("N") + id;
        for (int i = 0; i < 4; ++i) {
            model::Pin pin;
            pin.id = std::string(id) + "-" + std::to_string(i);
            pin.name = "P" + std::to_string(i);
            pin.number = "n" + std::to_string(i);
            pin.display_order = 5;
            device.pins.push_back(pin);
        }
        file.devices.push_back(device);
    }
    auto bus = [](std::string id, std::string name, std::vector<model::BusPinRef> refs, int msb = 1) {
        model::BusGroup b;
        b.device_id = std::move(id);
        b.device_name = "Nu1";
        b.name = std::move(name);
        b.msb_index = msb;
        b.pins = std::move(refs);
        return b;
    };
    file.bus_groups = {
        bus("u1", "A", {{"u1-0", "", ""}, {"", "N1", ""}}),        // kept (number ignoring case)
        bus("u1", "single", {{"u1-2", "", ""}}, 0),                 // one member
        bus("u1", "wide", {{"u1-2", "", ""}, {"u1-3", "", ""}}, 2), // width 3, two members
        bus("zz", "C", {{"u1-2", "", ""}, {"u1-3", "", ""}}),       // no device of that id
        bus("u1", "D", {{"u1-2", "", ""}, {"nope", "", ""}}),       // member not found
        bus("u1", "E", {{"u1-2", "", ""}, {"", "", "p2"}}),         // repeats a pin
        bus("u1", "F", {{"u1-0", "", ""}, {"u1-3", "", ""}}),       // pin held by A
        bus("u1", " a ", {{"u1-2", "", ""}, {"u1-3", "", ""}}),     // name of A again
        bus("u2", "A", {{"u2-0", "", ""}, {"u2-1", "", ""}}),       // same name, other device: kept
        bus("u1", "  ", {{"u1-2", "", ""}, {"u1-3", "", ""}}),      // empty name
    };
    auto prepared = prepare_workspace(std::move(file));
    ASSERT_TRUE(prepared.ok());
    std::vector<std::string> kept;
    for (const auto& b : prepared.value().file.bus_groups) kept.push_back(b.device_id + ":" + b.name);
    EXPECT_EQ(kept, (std::vector<std::string>{"u1:A", "u2:A"}));
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(prepared.value().file.devices[0].pins[i].display_order, i);
    // The dropped ones are named in one warning, not lost in silence.
    ASSERT_TRUE(prepared.value().dropped_buses.has_value());
    for (const char* name : {"\"single\"", "\"wide\"", "\"C\"", "\"D\"", "\"E\"", "\"F\"", "\" a \""})
        EXPECT_NE(prepared.value().dropped_buses->find(name), std::string::npos) << name;
}

TEST_F(WorkspaceOps, SavingReplacesTheFileWholeAndAFailedWriteKeepsWhatWasThere) {
    MainApp app = fresh_app();
    test::write_file(file("w.qmworkspace"), "old contents");
    ASSERT_TRUE(app.workspace().save_workspace_to(file("w.qmworkspace")).ok());
    EXPECT_NE(test::read_file(file("w.qmworkspace")), "old contents");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path())) ++entries;
    EXPECT_EQ(entries, 1u) << "no temporary file is left beside the target";

    const auto missing_folder = file("no-such-folder") / "w.qmworkspace";
    const auto result = app.workspace().save_workspace_to(missing_folder);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(last_line(app).message, "Unable to write " + missing_folder.string());
    EXPECT_EQ(last_line(app).level, LogLevel::Error);
}

}  // namespace
