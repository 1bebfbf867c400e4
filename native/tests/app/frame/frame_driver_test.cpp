// The frame driver headlessly: which phases a frame runs before and after the agreement, the
// window's fit and handle, the close guard, and the controllers it polls.
#include "app/main_app.h"
#include "app/panels/panel_sources.h"
#include "app/onboarding/onboarding_controller.h"
#include "app/recording/recording_controller.h"

#include "model/pin_layout_fingerprint.h"
#include "onboarding/acceptance_record.h"
#include "onboarding/tour_record.h"
#include "support/fake_frame.h"
#include "support/pty_board.h"
#include "support/test_files.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qv::app;
using namespace std::chrono_literals;
using qv::test::TempFolder;

namespace {

using qv::test::FakeFrame;

// Records what was drawn; lays out the skeleton's activity bar like the real panels do.
class CallsPainter : public FramePainter {
public:
    std::vector<std::string> calls;
    // Holds the geometry of the last agreement page drawn. It keeps its default until that page is
    // painted, so checks on it are meaningful only after "agreement" appears in the calls.
    AgreementColumn column;
    // Empty until a handle is painted, and never emptied by the painter itself. A test that asks
    // whether one particular frame drew the handle has to reset this first, or a rectangle left by
    // an earlier frame would answer for it.
    std::optional<Rect> handle;

    void agreement_page(PanelSources&, FrameContext&, AgreementColumn c) override {
        calls.push_back("agreement");
        column = c;
    }
    void main_window_panels(PanelSources& app, FrameContext&) override {
        calls.push_back("panels");
        // The frame driver reads the layout rectangles back after the panels phase, so the painter
        // must write them here. Only the activity bar gets one: the open Pins drawer has no
        // rectangle in these tests.
        app.window.layout_rects().activity_bar = Rect{0, 44, 52, 872};
    }
    void pins_drawer_handle(PanelSources&, FrameContext&, Rect r) override {
        calls.push_back("handle");
        handle = r;
    }
    qv::app::view::TourAction interface_tour_hint(FrameContext&, const TourHint&) override {
        calls.push_back("tour");
        return qv::app::view::TourAction::None;
    }
    void windows_after_layout(PanelSources&, FrameContext&) override { calls.push_back("windows"); }
};

// Leaves every other start-up input at its default, so an application built from this depends only
// on the given folder and starts as a first run when that folder is empty.
StartupInputs frame_inputs(const std::filesystem::path& folder) {
    StartupInputs in;
    in.per_user_folder = folder;
    return in;
}

// A returning user: the agreement accepted and the interface tour already shown.
void returning_user(const std::filesystem::path& folder) {
    // A gtest ASSERT in a void helper returns from the helper only. The calling test carries on
    // after a failure here, which is why a caller that depends on the record asserts again that no
    // agreement is pending.
    ASSERT_TRUE(qv::onboarding::save_acceptance(folder / "agreement.json", 1).ok());
    ASSERT_TRUE(qv::onboarding::write_tour_record(folder / "ui-tour.json", 1).ok());
}

}  // namespace

// Runs one frame before the agreement and one after it on the same application, so the two lists
// of calls show which phases the agreement holds back.
TEST(FrameDriver, PendingAgreementShowsOnlyTheAgreementPage) {
    TempFolder dir;
    ASSERT_TRUE(qv::onboarding::write_tour_record(dir.path() / "ui-tour.json", 1).ok());  // the tour was seen
    auto app = MainApp::create(frame_inputs(dir.path()));
    FakeFrame frame;
    // Handle, monitor and window are all known from the first frame. The later checks that nothing
    // was stored or fitted therefore show that the pending agreement held the work back, not that
    // data was lacking.
    frame.handle = 0x1234;
    frame.monitor = Size2{1440, 900};
    frame.window = Rect{0, 0, 1440, 900};
    CallsPainter painter;
    app.update(frame, painter);
    EXPECT_EQ(painter.calls, std::vector<std::string>{"agreement"});
    EXPECT_EQ(painter.column.width, 720);
    // The column is centred: (1440 - 720) / 2 leaves 360 on each side.
    EXPECT_EQ(painter.column.margin, 360);
    // The whole list is compared, so a second repaint request in the same frame would fail as
    // well. Waiting on the agreement asks for a frame after 16 ms, the ordinary idle window below
    // after 250 ms.
    EXPECT_EQ(frame.repaints, std::vector<std::chrono::milliseconds>{16ms});
    EXPECT_FALSE(app.window().main_window_handle().has_value());
    EXPECT_FALSE(frame.maximised);
    EXPECT_FALSE(app.window().window_fitted());

    // Accepting writes the record; the next frame runs every phase.
    app.onboarding().set_agreement_checked(true);
    app.accept_first_run_agreement(1'800'000'000'000);
    EXPECT_FALSE(app.onboarding().agreement_pending());
    // A second application built on the same folder has only the files to go by. It finds the
    // agreement accepted, so the record reached the disk and not just the memory of the first
    // application.
    EXPECT_FALSE(MainApp::create(frame_inputs(dir.path())).onboarding().agreement_pending());
    // Both lists only grow, so they are emptied to leave the second frame's entries alone.
    painter.calls.clear();
    frame.repaints.clear();
    app.update(frame, painter);
    // The open Pins drawer recorded no rectangle, so no handle is drawn.
    EXPECT_EQ(painter.calls, (std::vector<std::string>{"panels", "windows"}));
    EXPECT_EQ(frame.repaints, std::vector<std::chrono::milliseconds>{250ms});
    EXPECT_EQ(app.window().main_window_handle(), 0x1234u);
    EXPECT_TRUE(frame.maximised);  // 900 - 56 < 900
}

TEST(FrameDriver, FailedAcceptanceKeepsTheWindowLocked) {
    StartupInputs in;
    // The per-user folder is a result, not a plain path. With an error in it there is nowhere to
    // write the acceptance record, so saving has to fail.
    in.per_user_folder = qv::base::err(std::string("LOCALAPPDATA is unavailable for the current user"));
    auto app = MainApp::create(in);
    app.accept_first_run_agreement(5);
    EXPECT_TRUE(app.onboarding().agreement_pending());
    // The message names the store in general terms. The underlying reason, with its environment
    // variable, does not reach the user.
    EXPECT_EQ(app.onboarding().agreement_error(),
              "The agreement could not be saved. Quellmar Vorn remains locked: The local acceptance store is unavailable.");
}

// Walks one application through successive frames, because the fit and the handle are each settled
// once and the later frames must not change them.
TEST(FrameDriver, WindowHandleFitAndHandleAnchor) {
    TempFolder dir;
    returning_user(dir.path());
    auto app = MainApp::create(frame_inputs(dir.path()));
    ASSERT_FALSE(app.onboarding().agreement_pending());
    FakeFrame frame;
    CallsPainter painter;

    // Nothing known yet: the fit is tried again on the next frame.
    app.update(frame, painter);
    EXPECT_FALSE(app.window().window_fitted());
    EXPECT_FALSE(app.window().main_window_handle().has_value());

    // The first frame with all three values known. The usable height is 1080 - 56 = 1024, the
    // window's 900 fits into it, and so the window counts as fitted without being maximised.
    frame.handle = 7;
    frame.monitor = Size2{1920, 1080};
    frame.window = Rect{0, 0, 1440, 900};
    app.update(frame, painter);
    EXPECT_TRUE(app.window().window_fitted());
    EXPECT_FALSE(frame.maximised);
    EXPECT_EQ(app.window().main_window_handle(), 7u);
    // The same handle can also be read through a free function, without access to the application
    // object.
    EXPECT_EQ(published_main_window_handle(), 7u);

    frame.handle = 9;  // never replaced
    // A monitor this small would call for maximising if the fit were worked out again: 100 - 56 =
    // 44 is far below the window's 900.
    frame.monitor = Size2{100, 100};
    app.update(frame, painter);
    EXPECT_EQ(app.window().main_window_handle(), 7u);
    EXPECT_FALSE(frame.maximised);  // only the first known frame decides

    // The handle hides on the CPU page; the drawer state picks its anchor.
    app.window().set_pins_drawer_open(false);
    // Forget any earlier rectangle, so that a value afterwards can only come from the next frame.
    painter.handle.reset();
    app.update(frame, painter);
    ASSERT_TRUE(painter.handle.has_value());
    // With the drawer closed the handle can be placed from the activity bar, which the painter did
    // record with its right edge at x = 52.
    EXPECT_EQ(painter.handle->min_x, 36);
    app.window().show_tab(CentralTab::Cpu);
    painter.handle.reset();
    app.update(frame, painter);
    EXPECT_FALSE(painter.handle.has_value());
}

// The plain case of the close guard: no recording was loaded, so the close request is neither
// cancelled nor answered with a prompt.
TEST(FrameDriver, CloseGoesThroughWithoutAChangedReplay) {
    TempFolder dir;
    returning_user(dir.path());
    auto app = MainApp::create(frame_inputs(dir.path()));
    FakeFrame frame;
    frame.close = true;
    CallsPainter painter;
    app.update(frame, painter);
    EXPECT_FALSE(frame.cancelled);
    EXPECT_EQ(app.window().layout_prompt(), LayoutPrompt::None);
}

TEST(FrameDriver, CloseGuardStopsOnlyForAnEditedRecordingOfTheSelectedDevice) {
    TempFolder dir;
    returning_user(dir.path());
    auto app = MainApp::create(frame_inputs(dir.path()));
    const std::string device_id = app.model().selected_device().id;
    // Taken before the edit below, this plays the layout as it was when the recording was loaded.
    // The guard compares it with the device's present layout.
    const std::uint64_t stored = qv::model::pin_layout_fingerprint(app.model().selected_device().pins);
    // Visibility is part of the fingerprint, so hiding one pin is enough to make the present
    // layout differ from the stored one.
    app.model().selected_device().pins[3].visible = false;  // the pin edit made after the recording was loaded
    struct Case {
        const char* source;
        std::optional<std::string> replay_device_id;
        std::uint64_t replay_fingerprint;
        bool cancelled;
    };
    // The guard needs three things at once: a source that names a recording file, a replay device
    // equal to the selected one, and a fingerprint that differs from the present layout. The first
    // two rows have all three. Each row after them breaks one, the last by passing the fingerprint
    // of the already edited pins.
    const Case cases[] = {
        {"recording-file:ftdi-mpsse-host-estimated", device_id, stored, true},
        {"recording-file", device_id, stored, true},
        // A live capture after the recording was loaded shows no recording any more.
        {"ftdi-mpsse-host-estimated", device_id, stored, false},
        {"empty", device_id, stored, false},
        {"generated-test", device_id, stored, false},
        {"recording-file", std::nullopt, stored, false},
        {"recording-file", std::string("another-device"), stored, false},
        {"recording-file", device_id, qv::model::pin_layout_fingerprint(app.model().selected_device().pins), false},
    };
    CallsPainter painter;
    for (const auto& c : cases) {
        app.capture().waveform().set_source(c.source);
        app.recording().remember_replay(std::nullopt, c.replay_device_id, c.replay_fingerprint);
        // All rows share one application, so a Closing prompt raised by an earlier row would
        // otherwise still be there for the next.
        app.window().set_layout_prompt(LayoutPrompt::None);
        // A new frame for each row starts with its cancelled flag unset.
        FakeFrame frame;
        frame.close = true;
        app.update(frame, painter);
        EXPECT_EQ(frame.cancelled, c.cancelled) << c.source << " " << c.replay_device_id.value_or("none");
        EXPECT_EQ(app.window().layout_prompt(), c.cancelled ? LayoutPrompt::Closing : LayoutPrompt::None) << c.source;
    }

    // After "Don't save" the same close goes through.
    app.window().request_close();
    // The loop ended on a row that would not stop a close. Source and replay are set back to a
    // guarded combination, so that only the preceding close request can explain why this close
    // goes through.
    app.capture().waveform().set_source("recording-file");
    app.recording().remember_replay(std::nullopt, device_id, stored);
    FakeFrame frame;
    frame.close = true;
    app.update(frame, painter);
    EXPECT_FALSE(frame.cancelled);
}

// The seen mark moves only in a frame drawn with the log expanded. The first frame, with the log
// closed, leaves it at 0 although an entry is waiting; the second brings it up to the log's own
// sequence number.
TEST(FrameDriver, ExpandedSystemLogMarksEveryEntrySeen) {
    TempFolder dir;
    returning_user(dir.path());
    auto app = MainApp::create(frame_inputs(dir.path()));
    qv::activity::push_activity_log(app.services().activity().activity_log, qv::activity::LogLevel::Error, "boom");
    FakeFrame frame;
    CallsPainter painter;
    app.update(frame, painter);
    EXPECT_EQ(app.services().activity().log_seen_sequence, 0u);
    app.window().set_system_log_open(true);
    app.update(frame, painter);
    EXPECT_EQ(app.services().activity().log_seen_sequence, app.services().activity().activity_log.sequence);
}

TEST(FrameDriver, TheFramePollsTheTerminalControllerAndShowsWhatItReceived) {
    TempFolder dir;
    returning_user(dir.path());
    qv::test::PtyBoard board;
    StartupInputs in = frame_inputs(dir.path());
    // The board's port is handed in explicitly, so the terminal lists it without having to
    // discover it.
    in.extra_serial_ports = {board.port_path()};
    auto app = MainApp::create(in);  // moved out of create: the controller's services go with it
    const auto& ports = app.terminal().state().ports;
    // The form selects by position in the port list, so the path is turned into an index. If the
    // port were missing, the result would be the list's size, one past the last entry.
    app.terminal().form().selected_index = static_cast<std::size_t>(std::find(ports.begin(), ports.end(), board.port_path()) - ports.begin());
    ASSERT_TRUE(app.terminal().connect().ok());
    board.print("OK\r\n");
    FakeFrame frame;
    CallsPainter painter;
    // Bytes cross the port in their own time, so frames are repeated until they arrive. The test
    // never polls the terminal itself: the count can rise only if the frame update does it.
    // "OK\r\n" is four bytes.
    ASSERT_TRUE(qv::test::wait_until([&] {
        app.update(frame, painter);
        return app.terminal().state().rx_bytes >= 4;
    }));
    EXPECT_EQ(app.services().status_text(), "Terminal received 4 byte(s)");
    // Each round of the wait adds repaint requests, so only the latest one is looked at.
    EXPECT_EQ(frame.repaints.back(), 16ms) << "a connected terminal asks for fast frames";

    app.on_exit();
    EXPECT_FALSE(app.terminal().state().connected);
}
