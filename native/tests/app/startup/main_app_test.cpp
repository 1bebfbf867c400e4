#include "app/main_app.h"
#include "support/controller_state.h"

#include "app/capture/capture_operations.h"
#include "i18n/translate.h"
#include "model/performance_fixture.h"
#include "model/pin_layout_fingerprint.h"
#include "onboarding/acceptance_record.h"
#include "onboarding/installed_extension.h"
#include "onboarding/tour_record.h"
#include "support/fake_frame.h"
#include "support/pty_board.h"
#include "support/test_files.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

using namespace qv::app;
using namespace std::chrono_literals;
using qv::test::TempFolder;

namespace {

using qv::test::FakeFrame;

// Records what was drawn; lays out the skeleton's activity bar like the real panels do.
class RecordingPainter : public FramePainter {
public:
    std::vector<std::string> calls;
    AgreementColumn column;
    std::optional<Rect> handle;

    void agreement_page(MainApp&, FrameContext&, AgreementColumn c) override {
        calls.push_back("agreement");
        column = c;
    }
    void main_window_panels(MainApp& app, FrameContext&) override {
        calls.push_back("panels");
        app.window.layout_rects.activity_bar = Rect{0, 44, 52, 872};
    }
    void pins_drawer_handle(MainApp&, FrameContext&, Rect r) override {
        calls.push_back("handle");
        handle = r;
    }
    qv::app::view::TourAction interface_tour_hint(MainApp&, FrameContext&, const TourHint&) override {
        calls.push_back("tour");
        return qv::app::view::TourAction::None;
    }
    void windows_after_layout(MainApp&, FrameContext&) override { calls.push_back("windows"); }
};

StartupInputs inputs_for(const std::filesystem::path& folder, std::optional<std::string> preview = std::nullopt) {
    StartupInputs in;
    in.per_user_folder = folder;
    in.ui_preview = std::move(preview);
    return in;
}

// A returning user: the agreement accepted and the interface tour already shown.
void accept(const std::filesystem::path& folder) {
    ASSERT_TRUE(qv::onboarding::save_acceptance(folder / "agreement.json", 1).ok());
    ASSERT_TRUE(qv::onboarding::write_tour_record(folder / "ui-tour.json", 1).ok());
}

}  // namespace

TEST(MainAppNew, FreshUserStartsOnTheAgreementWithDefaults) {
    TempFolder dir;
    auto app = MainApp::create(inputs_for(dir.path()));
    EXPECT_TRUE(app.onboarding.agreement_pending);
    EXPECT_FALSE(app.onboarding.agreement_error.has_value());
    EXPECT_EQ(app.onboarding.agreement_file, dir.path() / "agreement.json");
    EXPECT_EQ(app.onboarding.tour_step, 0u);
    EXPECT_EQ(app.window.central_tab, CentralTab::Waveform);
    EXPECT_EQ(app.services().status_text(), "Native UI ready");
    EXPECT_FALSE(app.packages.installed(FeaturePackageId::WaveformCompare));
    EXPECT_TRUE(app.packages[FeaturePackageId::WaveformCompare].status.empty());
    EXPECT_EQ(app.packages[FeaturePackageId::AgentMcp].status, "Agent MCP is not installed.");
    ASSERT_FALSE(app.services().activity().activity_log.entries.empty());
    EXPECT_EQ(app.services().activity().activity_log.entries[0].message, "Native Linux UI (GLFW and OpenGL) initialized without WebView.");
    EXPECT_EQ(app.services().activity().activity_log.entries[0].level, qv::activity::LogLevel::Success);
    EXPECT_EQ(app.services().activity().activity_log.entries[0].sequence, 1u);
    ASSERT_GE(app.services().activity().activity_log.entries.size(), 2u);
    EXPECT_EQ(app.services().activity().activity_log.entries[1].message,
              "Detected " + std::to_string(qv::test::adapters_state(app).adapters.size()) + " supported USB adapter(s).");
    EXPECT_EQ(qv::test::adapters_state(app).selected_adapter.has_value(), !qv::test::adapters_state(app).adapters.empty());
}

TEST(MainAppNew, StartsOnTheBenchmarkDeviceSelected) {
    TempFolder dir;
    auto app = MainApp::create(inputs_for(dir.path()));
    ASSERT_EQ(app.model.devices.size(), 1u);
    EXPECT_EQ(app.model.devices[0], qv::model::build_performance_fixture());
    EXPECT_EQ(app.model.selected_device_index, 0u);
    EXPECT_EQ(selected_device(app).name, "UI Performance Benchmark (100k x 32)");
    EXPECT_EQ(selected_device(app).pins.size(), 32u);
}

TEST(MainAppNew, UnknownPerUserFolderStillStarts) {
    StartupInputs in;
    in.per_user_folder = qv::base::err(std::string("LOCALAPPDATA is unavailable for the current user"));
    auto app = MainApp::create(in);
    EXPECT_TRUE(app.onboarding.agreement_pending);
    EXPECT_EQ(app.onboarding.agreement_error,
              "Unable to prepare the local acceptance record: LOCALAPPDATA is unavailable for the current user");
    EXPECT_EQ(app.onboarding.tour_step, 0u);
    EXPECT_FALSE(app.packages.extensions_folder.has_value());
    EXPECT_EQ(app.packages[FeaturePackageId::CpuBoundaryIo].status, "CPU package storage is unavailable: LOCALAPPDATA is unavailable");
    EXPECT_EQ(app.packages[FeaturePackageId::AgentMcp].status, "Agent MCP package storage is unavailable: LOCALAPPDATA is unavailable");
    EXPECT_TRUE(app.packages[FeaturePackageId::McuDebug].status.empty());
}

TEST(MainAppNew, InstalledAndBrokenPackageRecords) {
    TempFolder dir;
    const auto ext = dir.path() / "extensions";
    ASSERT_TRUE(qv::onboarding::write_installed_extension_record(ext, "quellmar.mcu-debug", "0.1.0-alpha.1").ok());
    ASSERT_TRUE(qv::onboarding::write_installed_extension_record(ext, "quellmar.agent-mcp", "0.1.0-beta.2").ok());
    qv::test::write_file(ext / "quellmar.waveform-converter" / "installed.json", "{broken");
    auto app = MainApp::create(inputs_for(dir.path()));
    EXPECT_TRUE(app.packages.installed(FeaturePackageId::McuDebug));
    EXPECT_FALSE(app.packages.installed(FeaturePackageId::CpuDebug));
    EXPECT_FALSE(app.packages.installed(FeaturePackageId::WaveformConverter));
    EXPECT_EQ(app.packages[FeaturePackageId::WaveformConverter].status,
              "Waveform Converter package status cannot be read: extension installation state is invalid");
    EXPECT_TRUE(app.packages.installed(FeaturePackageId::AgentMcp));
    EXPECT_EQ(app.packages[FeaturePackageId::AgentMcp].status, "Agent MCP is installed and will start after the user agreement is accepted.");
}

TEST(MainAppNew, PreviewOptionSelectsPageWindowOrDrawer) {
    TempFolder dir;
    auto tab = MainApp::create(inputs_for(dir.path(), " tab: Terminal "));
    EXPECT_EQ(tab.window.central_tab, CentralTab::Terminal);
    EXPECT_FALSE(tab.onboarding.tour_step.has_value());

    auto details = MainApp::create(inputs_for(dir.path(), "details:pin"));
    EXPECT_TRUE(details.window.details_open);
    EXPECT_EQ(details.window.details_section, DetailsSection::Pin);

    auto tour = MainApp::create(inputs_for(dir.path(), "tour:+3"));
    EXPECT_EQ(tour.onboarding.tour_step, 3u);

    auto window = MainApp::create(inputs_for(dir.path(), "window:settings"));
    EXPECT_TRUE(window.window.settings_open);
    EXPECT_FALSE(window.onboarding.tour_step.has_value());

    auto wrong = MainApp::create(inputs_for(dir.path(), "Tab:terminal"));
    EXPECT_EQ(wrong.window.central_tab, CentralTab::Waveform);
    EXPECT_EQ(wrong.onboarding.tour_step, 0u);
}

TEST(FrameDriver, PendingAgreementShowsOnlyTheAgreementPage) {
    TempFolder dir;
    ASSERT_TRUE(qv::onboarding::write_tour_record(dir.path() / "ui-tour.json", 1).ok());  // the tour was seen
    auto app = MainApp::create(inputs_for(dir.path()));
    FakeFrame frame;
    frame.handle = 0x1234;
    frame.monitor = Size2{1440, 900};
    frame.window = Rect{0, 0, 1440, 900};
    RecordingPainter painter;
    app.update(frame, painter);
    EXPECT_EQ(painter.calls, std::vector<std::string>{"agreement"});
    EXPECT_EQ(painter.column.width, 720);
    EXPECT_EQ(painter.column.margin, 360);
    EXPECT_EQ(frame.repaints, std::vector<std::chrono::milliseconds>{16ms});
    EXPECT_FALSE(app.window.main_window_handle.has_value());
    EXPECT_FALSE(frame.maximised);
    EXPECT_FALSE(app.window.window_fitted);

    // Accepting writes the record; the next frame runs every phase.
    app.onboarding.agreement_checked = true;
    app.accept_first_run_agreement(1'800'000'000'000);
    EXPECT_FALSE(app.onboarding.agreement_pending);
    EXPECT_FALSE(MainApp::create(inputs_for(dir.path())).onboarding.agreement_pending);
    painter.calls.clear();
    frame.repaints.clear();
    app.update(frame, painter);
    // The open Pins drawer recorded no rectangle, so no handle is drawn.
    EXPECT_EQ(painter.calls, (std::vector<std::string>{"panels", "windows"}));
    EXPECT_EQ(frame.repaints, std::vector<std::chrono::milliseconds>{250ms});
    EXPECT_EQ(app.window.main_window_handle, 0x1234u);
    EXPECT_TRUE(frame.maximised);  // 900 - 56 < 900
}

TEST(FrameDriver, FailedAcceptanceKeepsTheWindowLocked) {
    StartupInputs in;
    in.per_user_folder = qv::base::err(std::string("LOCALAPPDATA is unavailable for the current user"));
    auto app = MainApp::create(in);
    app.accept_first_run_agreement(5);
    EXPECT_TRUE(app.onboarding.agreement_pending);
    EXPECT_EQ(app.onboarding.agreement_error,
              "The agreement could not be saved. Quellmar Vorn remains locked: The local acceptance store is unavailable.");
}

TEST(FrameDriver, WindowHandleFitAndHandleAnchor) {
    TempFolder dir;
    accept(dir.path());
    auto app = MainApp::create(inputs_for(dir.path()));
    ASSERT_FALSE(app.onboarding.agreement_pending);
    FakeFrame frame;
    RecordingPainter painter;

    // Nothing known yet: the fit is tried again on the next frame.
    app.update(frame, painter);
    EXPECT_FALSE(app.window.window_fitted);
    EXPECT_FALSE(app.window.main_window_handle.has_value());

    frame.handle = 7;
    frame.monitor = Size2{1920, 1080};
    frame.window = Rect{0, 0, 1440, 900};
    app.update(frame, painter);
    EXPECT_TRUE(app.window.window_fitted);
    EXPECT_FALSE(frame.maximised);
    EXPECT_EQ(app.window.main_window_handle, 7u);
    EXPECT_EQ(published_main_window_handle(), 7u);

    frame.handle = 9;  // never replaced
    frame.monitor = Size2{100, 100};
    app.update(frame, painter);
    EXPECT_EQ(app.window.main_window_handle, 7u);
    EXPECT_FALSE(frame.maximised);  // only the first known frame decides

    // The handle hides on the CPU page; the drawer state picks its anchor.
    app.window.pins_drawer_open = false;
    painter.handle.reset();
    app.update(frame, painter);
    ASSERT_TRUE(painter.handle.has_value());
    EXPECT_EQ(painter.handle->min_x, 36);
    app.window.central_tab = CentralTab::Cpu;
    painter.handle.reset();
    app.update(frame, painter);
    EXPECT_FALSE(painter.handle.has_value());
}

TEST(FrameDriver, CloseGoesThroughWithoutAChangedReplay) {
    TempFolder dir;
    accept(dir.path());
    auto app = MainApp::create(inputs_for(dir.path()));
    FakeFrame frame;
    frame.close = true;
    RecordingPainter painter;
    app.update(frame, painter);
    EXPECT_FALSE(frame.cancelled);
    EXPECT_EQ(app.window.layout_prompt_reason, LayoutPrompt::None);
}

TEST(FrameDriver, CloseGuardStopsOnlyForAnEditedRecordingOfTheSelectedDevice) {
    TempFolder dir;
    accept(dir.path());
    auto app = MainApp::create(inputs_for(dir.path()));
    const std::string device_id = selected_device(app).id;
    const std::uint64_t stored = qv::model::pin_layout_fingerprint(selected_device(app).pins);
    selected_device(app).pins[3].visible = false;  // the pin edit made after the recording was loaded
    struct Case {
        const char* source;
        std::optional<std::string> replay_device_id;
        std::uint64_t replay_fingerprint;
        bool cancelled;
    };
    const Case cases[] = {
        {"recording-file:ftdi-mpsse-host-estimated", device_id, stored, true},
        {"recording-file", device_id, stored, true},
        // A live capture after the recording was loaded shows no recording any more.
        {"ftdi-mpsse-host-estimated", device_id, stored, false},
        {"empty", device_id, stored, false},
        {"generated-test", device_id, stored, false},
        {"recording-file", std::nullopt, stored, false},
        {"recording-file", std::string("another-device"), stored, false},
        {"recording-file", device_id, qv::model::pin_layout_fingerprint(selected_device(app).pins), false},
    };
    RecordingPainter painter;
    for (const auto& c : cases) {
        app.capture().waveform().set_source(c.source);
        app.recording_files.replay_device_id = c.replay_device_id;
        app.recording_files.replay_layout_fingerprint = c.replay_fingerprint;
        app.window.layout_prompt_reason = LayoutPrompt::None;
        FakeFrame frame;
        frame.close = true;
        app.update(frame, painter);
        EXPECT_EQ(frame.cancelled, c.cancelled) << c.source << " " << c.replay_device_id.value_or("none");
        EXPECT_EQ(app.window.layout_prompt_reason, c.cancelled ? LayoutPrompt::Closing : LayoutPrompt::None) << c.source;
    }

    // After "Don't save" the same close goes through.
    app.window.close_confirmed = true;
    app.capture().waveform().set_source("recording-file");
    app.recording_files.replay_device_id = device_id;
    app.recording_files.replay_layout_fingerprint = stored;
    FakeFrame frame;
    frame.close = true;
    app.update(frame, painter);
    EXPECT_FALSE(frame.cancelled);
}

TEST(FrameDriver, ExpandedSystemLogMarksEveryEntrySeen) {
    TempFolder dir;
    accept(dir.path());
    auto app = MainApp::create(inputs_for(dir.path()));
    qv::activity::push_activity_log(app.services().activity().activity_log, qv::activity::LogLevel::Error, "boom");
    FakeFrame frame;
    RecordingPainter painter;
    app.update(frame, painter);
    EXPECT_EQ(app.services().activity().log_seen_sequence, 0u);
    app.window.system_log_open = true;
    app.update(frame, painter);
    EXPECT_EQ(app.services().activity().log_seen_sequence, app.services().activity().activity_log.sequence);
}

TEST(FrameDriver, TheFramePollsTheTerminalControllerAndShowsWhatItReceived) {
    TempFolder dir;
    accept(dir.path());
    qv::test::PtyBoard board;
    StartupInputs in = inputs_for(dir.path());
    in.extra_serial_ports = {board.port_path()};
    auto app = MainApp::create(in);  // moved out of create: the controller's services go with it
    const auto& ports = app.terminal().state().ports;
    app.terminal().form().selected_index = static_cast<std::size_t>(std::find(ports.begin(), ports.end(), board.port_path()) - ports.begin());
    ASSERT_TRUE(app.terminal().connect().ok());
    board.print("OK\r\n");
    FakeFrame frame;
    RecordingPainter painter;
    ASSERT_TRUE(qv::test::wait_until([&] {
        app.update(frame, painter);
        return app.terminal().state().rx_bytes >= 4;
    }));
    EXPECT_EQ(app.services().status_text(), "Terminal received 4 byte(s)");
    EXPECT_EQ(frame.repaints.back(), 16ms) << "a connected terminal asks for fast frames";

    app.on_exit();
    EXPECT_FALSE(app.terminal().state().connected);
}

TEST(Shutdown, ZeroFillsTheCpuPageTextsAndClearsWithGrey20) {
    TempFolder dir;
    auto app = MainApp::create(inputs_for(dir.path()));
    app.cpu.cpu_waveform_filter = "secret filter text that is long enough to live on the heap";
    const char* storage = app.cpu.cpu_waveform_filter.data();
    const auto capacity = app.cpu.cpu_waveform_filter.capacity();
    app.on_exit();
    EXPECT_TRUE(app.cpu.cpu_status.empty());
    EXPECT_TRUE(app.cpu.cpu_waveform_status.empty());
    ASSERT_EQ(app.cpu.cpu_waveform_filter.data(), storage);  // still allocated
    for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(storage[i], '\0') << i;

    const auto colour = MainApp::clear_color();
    EXPECT_FLOAT_EQ(colour[0], 20.0f / 255.0f);
    EXPECT_FLOAT_EQ(colour[1], 20.0f / 255.0f);
    EXPECT_FLOAT_EQ(colour[2], 20.0f / 255.0f);
    EXPECT_FLOAT_EQ(colour[3], 1.0f);
}

TEST(MainAppNew, StoredChineseWordsTheStartupTexts) {
    TempFolder dir;
    auto in = inputs_for(dir.path());
    in.language = qv::i18n::UiLanguage::TraditionalChinese;
    auto app = MainApp::create(in);
    EXPECT_EQ(qv::i18n::current_ui_language(), qv::i18n::UiLanguage::TraditionalChinese);
    EXPECT_EQ(app.services().status_text(), qv::i18n::translate(true, "Native UI ready"));
    EXPECT_NE(app.services().status_text(), "Native UI ready");
    qv::i18n::set_current_ui_language(qv::i18n::UiLanguage::English);
}

namespace {

qv::backends::AdapterDescriptor tool_cable(qv::backends::AdapterKind kind, std::optional<std::string> serial) {
    return qv::backends::AdapterDescriptor{kind == qv::backends::AdapterKind::UsbBlaster ? "USB-Blaster" : "Digilent USB Device",
                                           std::move(serial), 0x09FB, 0x6010, 0, 0, kind};
}

const qv::activity::ActivityLogEntry& last_entry(const MainApp& app) { return app.services().activity().activity_log.entries.back(); }

}  // namespace

TEST(MainAppAdapters, RefusalsAndFailuresSayWhyAndConnectNothing) {
    MainApp app = MainApp::create(StartupInputs{});
    qv::test::adapters_state(app).adapters.clear();
    qv::test::adapters_state(app).selected_adapter.reset();

    // The synthetic demo waveform must go first; not even the cable watch is touched.
    app.capture().waveform().set_source("generated-test");
    qv::test::adapters_state(app).cable_watch.absent_count = 1;
    auto demo = app.capture().connect_adapter(app.roads());
    ASSERT_FALSE(demo.ok());
    EXPECT_EQ(demo.error().message(), "Exit Demo or clear the synthetic waveform before connecting hardware.");
    EXPECT_EQ(demo.error().code(), "demo_waveform_shown");
    EXPECT_EQ(app.services().status_text(), demo.error().message());
    EXPECT_TRUE(app.onboarding.support_panel.open);
    EXPECT_EQ(qv::test::adapters_state(app).cable_watch.absent_count, 1);

    app.capture().waveform().set_source("empty");
    const auto entries = app.services().activity().activity_log.entries.size();
    auto none = app.capture().connect_adapter(app.roads());
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().message(), "No USB adapter selected");
    EXPECT_EQ(none.error().code(), "no_adapter_selected");
    EXPECT_EQ(app.services().status_text(), "JTAG connect failed: No USB adapter selected");
    EXPECT_EQ(qv::test::adapters_state(app).chain_result, "No USB adapter selected");
    EXPECT_EQ(app.services().activity().activity_log.entries.size(), entries + 1);
    EXPECT_EQ(last_entry(app).level, qv::activity::LogLevel::Error);
    EXPECT_EQ(qv::test::adapters_state(app).cable_watch.absent_count, 0);
    EXPECT_FALSE(qv::test::adapters_state(app).connected_adapter);

    auto nothing = app.capture().disconnect_adapter(app.roads());
    ASSERT_FALSE(nothing.ok());
    EXPECT_EQ(nothing.error().message(), "No JTAG adapter is connected.");
    EXPECT_EQ(nothing.error().code(), "adapter_not_connected");
    EXPECT_EQ(app.services().activity().activity_log.entries.size(), entries + 1) << "a refusal is not logged";
}

TEST(MainAppAdapters, ToolCablesAreRecordedAndOnlyTheUsbBlasterReadsItsChainAtOnce) {
    using qv::backends::AdapterKind;
    MainApp app = MainApp::create(StartupInputs{});
    qv::test::adapters_state(app).adapters = {tool_cable(AdapterKind::XilinxVivado, std::nullopt),
                             tool_cable(AdapterKind::UsbBlaster, "91d28408")};
    qv::test::adapters_state(app).selected_adapter = 0;
    qv::test::adapters_state(app).scan_after_idcode_check = true;
    qv::test::adapters_state(app).chain_result = "old fault";

    auto vivado = app.capture().connect_adapter(app.roads());
    ASSERT_TRUE(vivado.ok()) << vivado.error().message();
    EXPECT_EQ(*vivado, "Connected to Digilent USB Device. Vivado hw_server will provide JTAG access.");
    EXPECT_EQ(app.services().status_text(), *vivado);
    EXPECT_EQ(last_entry(app).level, qv::activity::LogLevel::Success);
    EXPECT_FALSE(qv::test::adapters_state(app).scan_after_idcode_check);
    EXPECT_FALSE(qv::test::adapters_state(app).chain_result);
    EXPECT_FALSE(qv::test::adapters_state(app).idcode_check_job) << "Vivado reads the chain only when asked";

    auto again = app.capture().connect_adapter(app.roads());
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().message(), "A JTAG adapter is already connected.");
    EXPECT_EQ(app.services().status_text(), *vivado) << "the refusal leaves the status line alone";

    auto gone = app.capture().disconnect_adapter(app.roads());
    ASSERT_TRUE(gone.ok());
    EXPECT_EQ(*gone, "USB adapter disconnected.");
    EXPECT_EQ(app.services().status_text(), "Disconnected");
    EXPECT_EQ(last_entry(app).level, qv::activity::LogLevel::Warning);
    EXPECT_FALSE(qv::test::adapters_state(app).connected_adapter);

    qv::test::adapters_state(app).selected_adapter = 1;
    auto blaster = app.capture().connect_adapter(app.roads());
    ASSERT_TRUE(blaster.ok()) << blaster.error().message();
    EXPECT_EQ(*blaster, "Connected to USB-Blaster [91d28408]. Quartus will provide JTAG access.");
    EXPECT_TRUE(qv::test::adapters_state(app).idcode_check_job) << "a USB-Blaster's chain is read right after connecting";
    EXPECT_EQ(app.services().status_text(), "Checking physical JTAG IDCODE...");
}
