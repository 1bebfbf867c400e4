// The synthetic demo on a headless application: entering and leaving it, its refusals, how the
// menus, the guide card and the support window reach it, and how the program reports its data.
#include "app/onboarding/onboarding_controller.h"
#include "support/controller_state.h"

#include "app/agent/agent_controller.h"
#include "app/main_app.h"
#include "app/menu/menu_actions.h"
#include "support/cable_holders.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <regex>

#include <nlohmann/json.hpp>

#include <functional>

namespace qv::app {
namespace {

// One text for every cause of refusal. It is expected both in the status line and as the log
// message.
constexpr std::string_view kRefused =
    "Demo requires an empty waveform, disconnected hardware and no pending operation. Save existing data before clearing it.";

// Uses the same text for id and name and leaves the pins empty, which is enough where only
// identity and position in the list matter.
model::JtagDevice device_named(std::string id) {
    model::JtagDevice device;
    device.id = device.name = std::move(id);
    return device;
}

// A cable with a serial number, so that the support summary has something identifying to leave
// out.
backends::AdapterDescriptor ftdi_cable() {
    backends::AdapterDescriptor cable;
    cable.name = "Dual RS232-HS";
    cable.serial_number = "FT5XQZ91";
    cable.vid = 0x0403;
    cable.pid = 0x6010;
    return cable;
}

class Demo : public ::testing::Test {
protected:
    // Must stand before the application: members are initialised in order and the lambda below
    // reads this path. It also means that the application is destroyed before its folder.
    test::TempFolder dir;
    MainApp app = [this] {
        StartupInputs in;
        in.per_user_folder = dir.path();
        return MainApp::create(in);
    }();

    // Returns a reference into the log, valid until the log changes, and needs at least one entry.
    const activity::ActivityLogEntry& last_log() const { return app.services().activity().activity_log.entries.back(); }
    std::uint64_t samples() const { return app.capture().waveform().history().samples_appended(); }
};

// Each row breaks one condition for starting the demo. After the refused start every piece of
// state the demo would have touched is compared, so a refusal that comes halfway through would
// show up.
TEST_F(Demo, RefusedUnlessTheWaveformIsEmptyAndNothingRuns) {
    // The last three rows differ only in who holds the cable. Any of these holders counts as a
    // pending operation, even with no adapter marked as connected.
    const std::pair<const char*, std::function<void(MainApp&)>> setups[] = {
        {"cable connected", [](MainApp& a) { qv::test::adapters_state(a).connected_adapter = ftdi_cable(); }},
        {"samples shown", [](MainApp& a) { a.capture().waveform().load_recording({{{0, 1}, {}, 0, 0}}, {0, 1}, {}, {}); }},
        {"chain read", [](MainApp& a) { test::hold_cable(a, backends::CableHolder::ChainRead); }},
        {"capture", [](MainApp& a) { test::hold_cable(a, backends::CableHolder::Capture); }},
        {"cpu job", [](MainApp& a) { test::hold_cable(a, backends::CableHolder::CpuPackageJob); }},
    };
    for (const auto& [what, setup] : setups) {
        test::TempFolder folder;
        StartupInputs in;
        in.per_user_folder = folder.path();
        // A new application for each row, not the fixture's, so one row's obstacle cannot be the
        // reason for the next refusal.
        MainApp a = MainApp::create(in);
        setup(a);
        // Switched off because a successful start switches it on. Still off afterwards means that
        // the start never got that far.
        a.window().set_setup_guide_active(false);
        // Source and count are taken after the setup, since one row loads a sample first and that
        // sample has to survive the refusal.
        const std::string source = a.capture().waveform().source();
        const std::uint64_t before = a.capture().waveform().history().samples_appended();
        EXPECT_FALSE(a.onboarding().demo_start_allowed()) << what;
        a.onboarding().generate_performance_fixture();
        EXPECT_EQ(a.services().status_text(), kRefused) << what;
        EXPECT_EQ(a.services().activity().activity_log.entries.back().level, LogLevel::Warning) << what;
        EXPECT_EQ(a.services().activity().activity_log.entries.back().message, kRefused) << what;
        EXPECT_EQ(a.capture().waveform().source(), source) << what;
        EXPECT_EQ(a.capture().waveform().history().samples_appended(), before) << what;
        EXPECT_EQ(a.model().devices().size(), 1u) << what;
        EXPECT_FALSE(a.onboarding().support_panel_open()) << what;
        EXPECT_FALSE(a.window().setup_guide_active()) << what;
        // No selection may be saved by a refused start, or a later exit would restore something
        // the demo never changed.
        EXPECT_FALSE(a.onboarding().state().support_panel.demo_session.selection_saved) << what;
        // Gives back what the setup may have taken before the application is destroyed. It is
        // called for the rows that held nothing as well.
        test::free_cable(a);
    }
}

TEST_F(Demo, FillsTheWaveformWithGeneratedDataAndEndsWithTheStartUpState) {
    // Tab and guide flags are set to the opposite of what the demo should leave behind, so each
    // later check sees a real change.
    app.window().show_tab(CentralTab::Device);
    app.window().set_setup_guide_active(false);
    app.window().set_setup_guide_requested(true);
    app.onboarding().generate_performance_fixture();

    // The start-up benchmark device is reused, not added again.
    ASSERT_EQ(app.model().devices().size(), 1u);
    EXPECT_EQ(app.model().selected_index(), 0u);
    EXPECT_EQ(app.capture().waveform().source(), "generated-test");
    const auto& history = app.capture().waveform().history();
    EXPECT_EQ(samples(), 100'000u);
    // 100,000 samples of 32 lanes each make 3,200,000 values.
    EXPECT_EQ(history.values_appended(), 3'200'000u);
    EXPECT_EQ(history.watched_pins().size(), 32u);
    ASSERT_EQ(history.segments().size(), 1u);
    EXPECT_EQ(history.segments()[0].start_us, 0u);
    // The samples are 500 µs apart and the first is at 0, so the last is at 99,999 x 500 =
    // 49,999,500 µs.
    EXPECT_EQ(history.segments()[0].end_us, 49'999'500u);
    // A missing start time becomes 0 and fails the comparison, so this checks presence and value
    // together.
    EXPECT_GT(history.segments()[0].started_unix_ms.value_or(0), 0u);
    EXPECT_EQ(history.last_time_us(), 49'999'500u);
    EXPECT_EQ(app.window().central_tab(), CentralTab::Waveform);
    EXPECT_FALSE(app.window().setup_guide_requested());  // the guide page would hide the waveform
    EXPECT_TRUE(app.window().setup_guide_active());
    EXPECT_TRUE(app.onboarding().support_panel_open());
    EXPECT_TRUE(app.services().status_text().starts_with("Generated 100,000 samples x 32 lanes in ")) << app.services().status_text();
    EXPECT_TRUE(app.services().status_text().ends_with(" ms"));
    // The time is rounded for reading: whole milliseconds, one decimal below ten.
    EXPECT_TRUE(std::regex_search(app.services().status_text(), std::regex(R"( in (\d+|\d\.\d) ms$)"))) << app.services().status_text();
    EXPECT_EQ(last_log().level, LogLevel::Success);
    EXPECT_EQ(app.onboarding().current_guide_step(), view::DEMO_GUIDE_STEP);
    EXPECT_TRUE(app.onboarding().demo_mode());
    EXPECT_TRUE(app.onboarding().demo_exit_allowed());

    // Generated data is never taken for a measurement.
    const nlohmann::json status = app.agent().status_json();
    // The status and the report are built separately, so each has to carry the synthetic source by
    // itself.
    EXPECT_EQ(status.at("waveform").at("capture_source"), "generated-test");
    const nlohmann::json analysis = app.agent().report_json().at("waveform_analysis");
    EXPECT_EQ(analysis.at("source"), "generated-test");
    EXPECT_EQ(analysis.at("hardware_timestamped"), false);
    EXPECT_EQ(analysis.at("stable_le_1ms_hardware_claim"), false);
    EXPECT_EQ(app.onboarding().support_snapshot().provenance, view::SupportProvenance::Synthetic);

    // A second run and a cable are refused while the demo shows.
    app.onboarding().generate_performance_fixture();
    // The demo's own samples make the waveform non-empty, so the ordinary start rule also keeps a
    // second run out.
    EXPECT_EQ(app.services().status_text(), kRefused);
    EXPECT_EQ(samples(), 100'000u);
    // Closed first, so that finding it open after the refused connect shows that the refusal
    // opened it and led the user to the way out.
    app.onboarding().set_support_panel_open(false);
    const auto connected = app.capture().connect_adapter(app.roads());
    ASSERT_FALSE(connected.ok());
    EXPECT_EQ(connected.error().kind, backends::ConnectErrorKind::DemoWaveformShown);
    EXPECT_TRUE(app.onboarding().support_panel_open());
    EXPECT_FALSE(qv::test::adapters_state(app).connected_adapter);

    // Switched off so that the check after leaving can tell that the exit turned it on again.
    app.window().set_setup_guide_active(false);
    app.onboarding().run_demo_action(view::DemoAction::Exit);
    EXPECT_EQ(app.capture().waveform().source(), "empty");
    // The count of appended samples goes back to 0, so the history was started afresh and not
    // merely hidden.
    EXPECT_EQ(samples(), 0u);
    EXPECT_TRUE(app.capture().waveform().history().segments().empty());
    EXPECT_EQ(app.model().devices().size(), 1u);
    EXPECT_EQ(app.model().selected_index(), 0u);
    EXPECT_TRUE(app.window().setup_guide_active());
    EXPECT_EQ(app.services().status_text(), "Demo ended; synthetic waveform discarded and device selection restored.");
    EXPECT_FALSE(app.onboarding().demo_mode());
    // Leaving the demo brings back the very conditions for starting it, so it can be run again at
    // once.
    EXPECT_TRUE(app.onboarding().demo_start_allowed());
}

TEST_F(Demo, AddsItsOwnDeviceAndGivesTheSelectionBack) {
    // Replaces the start-up device with two that the demo cannot reuse, which forces it to add an
    // entry of its own.
    app.model().devices() = {device_named("board-a"), device_named("board-b")};
    // Not the first entry, so that a restored selection can be told from a reset to 0.
    app.model().set_selected_index(1);
    app.onboarding().generate_performance_fixture();
    ASSERT_EQ(app.model().devices().size(), 3u);
    // The new entry is appended, so the existing indexes 0 and 1 keep their meaning while the demo
    // runs.
    EXPECT_EQ(app.model().selected_index(), 2u);
    const model::JtagDevice& demo = app.model().devices()[2];
    EXPECT_EQ(demo.id, "onboarding-demo");
    ASSERT_EQ(demo.pins.size(), 32u);
    // Lane names are padded to two digits and count from 0, so pin 7 is lane 07 and the last of 32
    // has the number 31.
    EXPECT_EQ(demo.pins[7].name, "PERF_LANE_07");
    EXPECT_EQ(demo.pins[31].id, "demo-pin-31");

    EXPECT_TRUE(app.onboarding().demo_exit_allowed());
    // The window's action asks whether a start is allowed and does nothing if not. The direct call
    // used elsewhere reports the refusal.
    app.onboarding().run_demo_action(view::DemoAction::Start);  // not allowed: ignored
    EXPECT_EQ(app.model().devices().size(), 3u);
    app.onboarding().run_demo_action(view::DemoAction::Exit);
    EXPECT_EQ(app.model().devices().size(), 2u);
    EXPECT_EQ(app.model().selected_index(), 1u);
    EXPECT_EQ(app.model().devices()[1].id, "board-b");

    // A second demo finds nothing to reuse and adds its entry again.
    app.onboarding().generate_performance_fixture();
    EXPECT_EQ(app.model().devices().size(), 3u);
    EXPECT_EQ(app.model().selected_device().id, "onboarding-demo");
}

TEST(RemoveDemoDevice, UndoesOnlyWhatTheDemoDid) {
    // Session, list and selection go in, and the same three are compared afterwards. The return
    // value says whether a saved selection could be restored, which can be true although no entry
    // was removed.
    struct Case {
        const char* what;
        DemoSession session;
        std::vector<std::string> ids;
        bool removed;
        std::vector<std::string> ids_after;
        std::size_t selected_after;
    };
    // In a session the first number is the saved selection and the second the index of the demo's
    // entry. With {true, 2, true, 0} on demo, a, b, removing entry 0 shifts the rest down, so
    // saved index 2 becomes 1, still "b". A saved index of 5 in a list of two restores nothing.
    const Case cases[] = {
        {"nothing saved", {}, {"a", "onboarding-demo"}, false, {"a", "onboarding-demo"}, 1},
        {"saved index gone", {true, 5, true, 1}, {"a", "onboarding-demo"}, false, {"a", "onboarding-demo"}, 1},
        {"added last", {true, 0, true, 1}, {"a", "onboarding-demo"}, true, {"a"}, 0},
        {"added before the selection", {true, 2, true, 0}, {"onboarding-demo", "a", "b"}, true, {"a", "b"}, 1},
        {"reused entry stays", {true, 0, false, 0}, {"a", "onboarding-demo"}, true, {"a", "onboarding-demo"}, 0},
        {"entry replaced since", {true, 0, true, 1}, {"a", "b"}, true, {"a", "b"}, 0},
        {"entry was the selection", {true, 1, true, 1}, {"a", "onboarding-demo"}, true, {"a", "onboarding-demo"}, 1},
    };
    for (const Case& c : cases) {
        std::vector<model::JtagDevice> devices;
        for (const auto& id : c.ids) devices.push_back(device_named(id));
        // A copy, because the call clears the session it is given and the table is const.
        DemoSession session = c.session;
        // Starting at 1 makes a restored 0 visible, and a 1 that remains shows that the selection
        // was left alone.
        std::size_t selected = 1;
        EXPECT_EQ(remove_onboarding_demo_device(session, devices, selected), c.removed) << c.what;
        std::vector<std::string> ids;
        for (const auto& d : devices) ids.push_back(d.id);
        EXPECT_EQ(ids, c.ids_after) << c.what;
        EXPECT_EQ(selected, c.selected_after) << c.what;
        // The session is cleared on every path, also when nothing could be restored, so a second
        // exit cannot act on old indexes.
        EXPECT_FALSE(session.selection_saved || session.added_entry) << c.what;
    }
}

// Checks the routes into the demo, not the demo itself: the menu and the guide card both open the
// support window, and a menu entry starts the generator directly.
TEST_F(Demo, MenusGuideAndWindowReachTheDemo) {
    app.menu().run(view::MenuAction::DemoSupport);
    EXPECT_TRUE(app.onboarding().support_panel_open());
    // Closed between the two routes, so the guide action has to open it by its own effect.
    app.onboarding().set_support_panel_open(false);
    app.onboarding().run_guide_action(view::GuideAction::DemoSupport);
    EXPECT_TRUE(app.onboarding().support_panel_open());

    qv::test::adapters_state(app).connected_adapter = ftdi_cable();
    app.onboarding().run_demo_action(view::DemoAction::Start);  // the window's button is disabled: ignored
    EXPECT_EQ(app.capture().waveform().source(), "empty");
    EXPECT_FALSE(app.onboarding().demo_exit_allowed());
    // The cable has to go before the menu entry is tried, or that start would be refused as well.
    qv::test::adapters_state(app).connected_adapter.reset();

    app.menu().run(view::MenuAction::GenerateBenchmark);
    EXPECT_EQ(app.capture().waveform().source(), "generated-test");
    app.onboarding().run_guide_action(view::GuideAction::Close);
    EXPECT_FALSE(app.window().setup_guide_active());
    app.onboarding().run_guide_action(view::GuideAction::SkipPinStep);
    EXPECT_TRUE(app.window().pin_step_skipped());
}

// The summary is meant to be passed on. It may carry the kind of cable and a category of error,
// but not the serial number or the text of a local path.
TEST_F(Demo, SupportSummaryNamesTheCableFamilyButNothingThatIdentifies) {
    qv::test::adapters_state(app).adapters = {ftdi_cable()};
    qv::test::adapters_state(app).selected_adapter = 0;
    // A realistic tool failure whose path contains a user's folder. The summary must reduce it to
    // a category, because quoting it would give away the folder name.
    qv::test::adapters_state(app).chain_result = "/home/zelda/intelFPGA/quartus/bin64/jtagconfig not found";
    // The preview is built only on request, so it is empty until the refresh below.
    EXPECT_EQ(app.onboarding().support_preview(), "");
    app.onboarding().refresh_support_preview();
    const std::string& preview = app.onboarding().support_preview();
    const nlohmann::json doc = nlohmann::json::parse(preview);
    EXPECT_EQ(doc.at("adapter"), "ftdi_mpsse");
    // JSON has no hexadecimal numbers, so the ids appear in decimal: 0x0403 is 1027 and 0x6010 is
    // 24592.
    EXPECT_EQ(doc.at("vid_pid"), nlohmann::json::array({1027, 24592}));
    EXPECT_EQ(doc.at("connected"), false);
    EXPECT_EQ(doc.at("platform"), "linux");
    EXPECT_EQ(doc.at("version"), "1.0.1");
    EXPECT_EQ(doc.at("error"), "tool_unavailable");
    EXPECT_EQ(doc.at("provenance"), "other");
    // Searches the raw text and not single fields, so a leak under any key would be found.
    EXPECT_EQ(preview.find("FT5XQZ91"), std::string::npos);
    EXPECT_EQ(preview.find("zelda"), std::string::npos);

    // The list holds one adapter, so index 3 points past its end. The snapshot checks the range
    // and leaves the adapter out.
    qv::test::adapters_state(app).selected_adapter = 3;  // out of range: no adapter described
    EXPECT_FALSE(app.onboarding().support_snapshot().adapter);
}

}  // namespace
}  // namespace qv::app
