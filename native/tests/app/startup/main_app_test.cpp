/*
 * Checks the state that MainApp::create builds from a StartupInputs, what on_exit leaves behind in
 * memory, and how connecting or disconnecting a USB adapter moves the status line, the activity
 * log and the adapter state. Each test creates its own app and reads the outcome through the app's
 * accessors. The adapter tests overwrite the adapter list and selection through
 * qv::test::adapters_state, so their outcome does not depend on what is plugged in. Their calls
 * build on one another, because a connection made by one step is still there for the next. The
 * interface language belongs to the whole process, so the test that changes it sets it back.
 */
#include "app/main_app.h"
#include "app/onboarding/onboarding_controller.h"
#include "support/controller_state.h"

#include "i18n/translate.h"
#include "model/performance_fixture.h"
#include "onboarding/installed_extension.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

using namespace qv::app;
using namespace std::chrono_literals;
using qv::test::TempFolder;

namespace {

// Sets only the folder and the preview text, leaving the other inputs at their defaults. The
// folder field can hold an error in place of a path, which the test for an unknown per-user folder
// relies on.
StartupInputs inputs_for(const std::filesystem::path& folder, std::optional<std::string> preview = std::nullopt) {
    StartupInputs in;
    in.per_user_folder = folder;
    in.ui_preview = std::move(preview);
    return in;
}

}  // namespace

TEST(MainAppNew, FreshUserStartsOnTheAgreementWithDefaults) {
    TempFolder dir;
    auto app = MainApp::create(inputs_for(dir.path()));
    EXPECT_TRUE(app.onboarding().agreement_pending());
    EXPECT_FALSE(app.onboarding().agreement_error().has_value());
    EXPECT_EQ(app.onboarding().state().agreement_file, dir.path() / "agreement.json");
    EXPECT_EQ(app.onboarding().tour_step(), 0u);
    EXPECT_EQ(app.window().central_tab(), CentralTab::Waveform);
    EXPECT_EQ(app.services().status_text(), "Native UI ready");
    EXPECT_FALSE(app.packages().installed(FeaturePackageId::WaveformCompare));
    EXPECT_TRUE(app.packages()[FeaturePackageId::WaveformCompare].status.empty());
    EXPECT_EQ(app.packages()[FeaturePackageId::AgentMcp].status, "Agent MCP is not installed.");
    // An empty log has to end the test here, because the next lines index entries[0]. The size
    // check before entries[1] is there for the same reason.
    ASSERT_FALSE(app.services().activity().activity_log.entries.empty());
    EXPECT_EQ(app.services().activity().activity_log.entries[0].message, "Native Linux UI (GLFW and OpenGL) initialized without WebView.");
    EXPECT_EQ(app.services().activity().activity_log.entries[0].level, qv::activity::LogLevel::Success);
    EXPECT_EQ(app.services().activity().activity_log.entries[0].sequence, 1u);
    ASSERT_GE(app.services().activity().activity_log.entries.size(), 2u);
    // The number of adapters depends on the machine, so the expected text is built from the list
    // the app found itself. With nothing plugged in it reads "Detected 0 supported USB
    // adapter(s)."
    EXPECT_EQ(app.services().activity().activity_log.entries[1].message,
              "Detected " + std::to_string(qv::test::adapters_state(app).adapters.size()) + " supported USB adapter(s).");
    // An adapter is selected at startup exactly when the list is not empty. Comparing the two
    // conditions lets the test hold on machines with and without hardware.
    EXPECT_EQ(qv::test::adapters_state(app).selected_adapter.has_value(), !qv::test::adapters_state(app).adapters.empty());
}

TEST(MainAppNew, StartsOnTheBenchmarkDeviceSelected) {
    TempFolder dir;
    auto app = MainApp::create(inputs_for(dir.path()));
    ASSERT_EQ(app.model().devices().size(), 1u);
    // The device is compared as a whole with a second build of the fixture, so building it must
    // give equal results each time.
    EXPECT_EQ(app.model().devices()[0], qv::model::build_performance_fixture());
    EXPECT_EQ(app.model().selected_index(), 0u);
    EXPECT_EQ(app.model().selected_device().name, "UI Performance Benchmark (100k x 32)");
    EXPECT_EQ(app.model().selected_device().pins.size(), 32u);
}

TEST(MainAppNew, UnknownPerUserFolderStillStarts) {
    StartupInputs in;
    // The field carries an error instead of a path. Its full text ends up in the agreement error
    // below, while the package statuses use the shorter "LOCALAPPDATA is unavailable".
    in.per_user_folder = qv::base::err(std::string("LOCALAPPDATA is unavailable for the current user"));
    auto app = MainApp::create(in);
    EXPECT_TRUE(app.onboarding().agreement_pending());
    EXPECT_EQ(app.onboarding().agreement_error(),
              "Unable to prepare the local acceptance record: LOCALAPPDATA is unavailable for the current user");
    EXPECT_EQ(app.onboarding().tour_step(), 0u);
    EXPECT_FALSE(app.packages().extensions_folder().has_value());
    EXPECT_EQ(app.packages()[FeaturePackageId::CpuBoundaryIo].status, "CPU package storage is unavailable: LOCALAPPDATA is unavailable");
    EXPECT_EQ(app.packages()[FeaturePackageId::AgentMcp].status, "Agent MCP package storage is unavailable: LOCALAPPDATA is unavailable");
    // Missing storage is not reported for every package: this one keeps an empty status although
    // its folder is just as unknown.
    EXPECT_TRUE(app.packages()[FeaturePackageId::McuDebug].status.empty());
}

TEST(MainAppNew, InstalledAndBrokenPackageRecords) {
    TempFolder dir;
    const auto ext = dir.path() / "extensions";
    // The records must be on disk before MainApp::create runs, because the test asks for no
    // refresh afterwards.
    ASSERT_TRUE(qv::onboarding::write_installed_extension_record(ext, "quellmar.mcu-debug", "0.1.0-alpha.1").ok());
    ASSERT_TRUE(qv::onboarding::write_installed_extension_record(ext, "quellmar.agent-mcp", "0.1.0-beta.2").ok());
    // Cut-off JSON makes a record that exists but cannot be parsed. The package must then count as
    // not installed and give the reason, without disturbing the two good records beside it.
    qv::test::write_file(ext / "quellmar.waveform-converter" / "installed.json", "{broken");
    auto app = MainApp::create(inputs_for(dir.path()));
    EXPECT_TRUE(app.packages().installed(FeaturePackageId::McuDebug));
    EXPECT_FALSE(app.packages().installed(FeaturePackageId::CpuDebug));
    EXPECT_FALSE(app.packages().installed(FeaturePackageId::WaveformConverter));
    EXPECT_EQ(app.packages()[FeaturePackageId::WaveformConverter].status,
              "Waveform Converter package status cannot be read: extension installation state is invalid");
    EXPECT_TRUE(app.packages().installed(FeaturePackageId::AgentMcp));
    // The temporary folder holds no acceptance record, so the agreement is still pending and the
    // status says that starting has to wait for it.
    EXPECT_EQ(app.packages()[FeaturePackageId::AgentMcp].status, "Agent MCP is installed and will start after the user agreement is accepted.");
}

TEST(MainAppNew, PreviewOptionSelectsPageWindowOrDrawer) {
    TempFolder dir;
    // Spaces around the key and the value are ignored, so " tab: Terminal " picks the Terminal
    // tab. A recognised tab request also leaves the tour closed, where a plain start would open it
    // at step 0.
    auto tab = MainApp::create(inputs_for(dir.path(), " tab: Terminal "));
    EXPECT_EQ(tab.window().central_tab(), CentralTab::Terminal);
    EXPECT_FALSE(tab.onboarding().tour_step().has_value());

    auto details = MainApp::create(inputs_for(dir.path(), "details:pin"));
    EXPECT_TRUE(details.window().details_open());
    EXPECT_EQ(details.window().details_section(), DetailsSection::Pin);

    // A leading plus sign is accepted, so "+3" opens the tour at step 3 instead of 0.
    auto tour = MainApp::create(inputs_for(dir.path(), "tour:+3"));
    EXPECT_EQ(tour.onboarding().tour_step(), 3u);

    auto window = MainApp::create(inputs_for(dir.path(), "window:settings"));
    EXPECT_TRUE(window.window().settings_open());
    EXPECT_FALSE(window.onboarding().tour_step().has_value());

    // The key must match in case. "Tab" is therefore no request at all, and the app starts as if
    // no option had been given, on the Waveform tab with the tour at step 0.
    auto wrong = MainApp::create(inputs_for(dir.path(), "Tab:terminal"));
    EXPECT_EQ(wrong.window().central_tab(), CentralTab::Waveform);
    EXPECT_EQ(wrong.onboarding().tour_step(), 0u);
}

TEST(Shutdown, ZeroFillsTheCpuPageTextsAndClearsWithGrey20) {
    TempFolder dir;
    auto app = MainApp::create(inputs_for(dir.path()));
    // A short text could sit inside the string object itself, in which case the test would not
    // look at a heap block. This one is too long for that.
    app.cpu().waveform_filter() = "secret filter text that is long enough to live on the heap";
    // Address and capacity are noted before on_exit so that the same block can be examined
    // afterwards. Capacity is used rather than size so that the bytes behind the text are checked
    // too.
    const char* storage = app.cpu().state().cpu_waveform_filter.data();
    const auto capacity = app.cpu().state().cpu_waveform_filter.capacity();
    app.on_exit();
    EXPECT_TRUE(app.cpu().state().cpu_status.empty());
    EXPECT_TRUE(app.cpu().state().cpu_waveform_status.empty());
    // A mismatch must stop the test, since the loop reads through the old pointer and that would
    // be undefined behaviour if the string had given up its block.
    ASSERT_EQ(app.cpu().state().cpu_waveform_filter.data(), storage);  // still allocated
    for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(storage[i], '\0') << i;

    // Channels run from 0 to 1, so grey 20 of 255 is about 0.078 in red, green and blue, with full
    // opacity.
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
    // Without this check the line above would also pass if translate had no entry and handed back
    // the English text.
    EXPECT_NE(app.services().status_text(), "Native UI ready");
    // The setting outlives the app object, so it is put back for tests that run later in the same
    // process.
    qv::i18n::set_current_ui_language(qv::i18n::UiLanguage::English);
}

namespace {

// Builds a descriptor without touching USB. Every kind other than UsbBlaster gets the Digilent
// name, and the numeric ids are the same for all, so the ids cannot tell two cables apart.
qv::backends::AdapterDescriptor tool_cable(qv::backends::AdapterKind kind, std::optional<std::string> serial) {
    return qv::backends::AdapterDescriptor{kind == qv::backends::AdapterKind::UsbBlaster ? "USB-Blaster" : "Digilent USB Device",
                                           std::move(serial), 0x09FB, 0x6010, 0, 0, kind};
}

// The log must not be empty when this is called; MainApp::create has already written entries by
// then. Read the result at once, because it refers into a log that later calls add to.
const qv::activity::ActivityLogEntry& last_entry(const MainApp& app) { return app.services().activity().activity_log.entries.back(); }

}  // namespace

TEST(MainAppAdapters, RefusalsAndFailuresSayWhyAndConnectNothing) {
    MainApp app = MainApp::create(StartupInputs{});
    // MainApp::create may have found real adapters on this machine. Emptying the list and the
    // selection makes the "No USB adapter selected" case reachable everywhere.
    qv::test::adapters_state(app).adapters.clear();
    qv::test::adapters_state(app).selected_adapter.reset();

    // The synthetic demo waveform must go first; not even the cable watch is touched.
    app.capture().waveform().set_source("generated-test");
    // A marker value: it stays 1 as long as connect_adapter returns at the demo check, and the
    // later attempt that gets past that check sets it to 0.
    qv::test::adapters_state(app).cable_watch.absent_count = 1;
    auto demo = app.capture().connect_adapter(app.roads());
    ASSERT_FALSE(demo.ok());
    EXPECT_EQ(demo.error().message(), "Exit Demo or clear the synthetic waveform before connecting hardware.");
    EXPECT_EQ(demo.error().code(), "demo_waveform_shown");
    EXPECT_EQ(app.services().status_text(), demo.error().message());
    EXPECT_TRUE(app.onboarding().support_panel_open());
    EXPECT_EQ(qv::test::adapters_state(app).cable_watch.absent_count, 1);

    // With this source the demo check no longer applies, so the same call now gets as far as the
    // missing selection.
    app.capture().waveform().set_source("empty");
    // Counted here so that only the following calls matter: the failed connect adds one entry and
    // the refused disconnect adds none.
    const auto entries = app.services().activity().activity_log.entries.size();
    auto none = app.capture().connect_adapter(app.roads());
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().message(), "No USB adapter selected");
    EXPECT_EQ(none.error().code(), "no_adapter_selected");
    // The status line puts "JTAG connect failed: " before the reason, while the returned error and
    // chain_result carry the bare reason.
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
    // The selection is an index into this list: 0 is the Vivado cable without a serial number, 1
    // the USB-Blaster with one, which then appears in brackets in its message.
    qv::test::adapters_state(app).adapters = {tool_cable(AdapterKind::XilinxVivado, std::nullopt),
                             tool_cable(AdapterKind::UsbBlaster, "91d28408")};
    qv::test::adapters_state(app).selected_adapter = 0;
    // Leftovers of an earlier check, planted here so that the assertions below can show that a
    // successful connect clears both.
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

    // The first connection is still open, so this attempt is refused. The demo refusal writes its
    // reason to the status line, but this one must not overwrite the success text.
    auto again = app.capture().connect_adapter(app.roads());
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().message(), "A JTAG adapter is already connected.");
    EXPECT_EQ(app.services().status_text(), *vivado) << "the refusal leaves the status line alone";

    // Disconnecting has to come before the next cable is tried, as connect_adapter refuses while
    // one is connected.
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
    // The check starts inside connect_adapter, so by the time the call returns its progress text
    // has already replaced the connect message in the status line.
    EXPECT_EQ(app.services().status_text(), "Checking physical JTAG IDCODE...");
}
