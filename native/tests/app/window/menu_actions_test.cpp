// What the menus and the setup guide start: the file dialogs in front of the waveform-file
// operations, the pin-layout question before a load, the environment check and the language.
#include "support/controller_state.h"
#include "app/main_app.h"
#include "app/menu/menu_actions.h"
#include "app/onboarding/onboarding_controller.h"
#include "app/recording/recording_controller.h"

#include "i18n/ui_language_file.h"
#include "model/pin_layout_fingerprint.h"
#include "platform/open_dialog.h"
#include "platform/save_dialog.h"
#include "support/cable_holders.h"
#include "support/fake_frame.h"
#include "support/test_files.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <thread>

namespace qv::app {
namespace {

namespace fs = std::filesystem;

// The first value alternates 0, 1, 0, 1 with the index while the second stays 1, and the last two
// fields grow with it: samples(3) ends with index 2 and 2000. A count of 0 gives an empty history.
std::vector<model::HistorySample> samples(std::uint64_t count) {
    std::vector<model::HistorySample> out;
    for (std::uint64_t i = 0; i < count; ++i) out.push_back({{static_cast<std::uint8_t>(i % 2), 1}, {}, i, i * 1000});
    return out;
}

// Answers the file dialogs with a fixed choice and keeps what they were asked.
struct DialogScript {
    // Left empty, it plays the user cancelling. Both handlers return the same value, so a test
    // sets it just before the action whose dialog it should answer.
    std::optional<fs::path> answer;
    std::vector<platform::OpenDialogRequest> opened;
    std::vector<platform::SaveDialogRequest> saved;
    // The handlers that were in place before this object, kept for the destructor to put back.
    platform::OpenDialogHandler previous_open;
    platform::SaveDialogHandler previous_save;

    DialogScript() {
        // The lambdas hold this object's address, so a script has to stay where it was built for
        // as long as its handlers are installed. The setter hands back the handler it replaces,
        // which is how the previous one is kept.
        previous_open = platform::set_open_dialog_handler([this](const platform::OpenDialogRequest& r) {
            opened.push_back(r);
            return answer;
        });
        previous_save = platform::set_save_dialog_handler([this](const platform::SaveDialogRequest& r) {
            saved.push_back(r);
            return answer;
        });
    }
    // The handlers are set through free functions and not on the app, so they outlast a test.
    // Without this step the next dialog would call into a script that no longer exists.
    ~DialogScript() {
        platform::set_open_dialog_handler(previous_open);
        platform::set_save_dialog_handler(previous_save);
    }
};

// A frame's painter that draws nothing and presses nothing.
class QuietPainter : public FramePainter {
public:
    void agreement_page(PanelSources&, FrameContext&, AgreementColumn) override {}
    void main_window_panels(PanelSources&, FrameContext&) override {}
    void pins_drawer_handle(PanelSources&, FrameContext&, Rect) override {}
    // The one override with a result: None tells the frame that no button of the tour hint was
    // pressed.
    view::TourAction interface_tour_hint(FrameContext&, const TourHint&) override { return view::TourAction::None; }
    void windows_after_layout(PanelSources&, FrameContext&) override {}
};

// Gives each test its own app on an empty temporary folder. Tests drive it through the menu or the
// call behind a button, then read the outcome from the window state, the activity log and, where a
// DialogScript is in place, the dialogs it recorded.
class MenuActions : public ::testing::Test {
protected:
    void SetUp() override {
        StartupInputs inputs;
        inputs.per_user_folder = dir_.path();
        // Nothing here creates this file, and the language test relies on that: it first checks
        // that the file is absent and later reads the choice back from it.
        inputs.language_file = dir_.path() / "QuellmarVorn" / "ui-language.json";
        app_ = std::make_unique<MainApp>(MainApp::create(inputs));
    }
    // The current language belongs to the process, not to the app. One test switches to Chinese,
    // and tests that compare English text would fail after it if the language stayed switched.
    void TearDown() override { i18n::set_current_ui_language(i18n::UiLanguage::English); }

    // Puts the history straight into the waveform, past the file loader, so a test has samples to
    // save, export or clear without any dialog or file.
    void add_samples(std::uint64_t count) { app_->capture().waveform().load_recording(samples(count), {0, 1}, {}, {}); }
    // The shown recording's device has had its pin layout changed since the recording was read.
    void show_changed_recording() {
        // The shown data has to count as coming from a recording; the fingerprint remembered next
        // belongs to that recording.
        app_->capture().waveform().set_source("recording-file");
        // Adding 1 to the fingerprint of the present pins makes the remembered one differ from it,
        // which has the same effect as editing the layout after the load without touching a pin.
        // No file path is remembered.
        app_->recording().remember_replay(std::nullopt, app_->model().selected_device().id,
                                          model::pin_layout_fingerprint(app_->model().selected_device().pins) + 1);
    }
    // Needs at least one entry in the log, so call it only after an action that is expected to
    // log.
    const activity::ActivityLogEntry& last_log() const { return app_->services().activity().activity_log.entries.back(); }

    // Declared before the app so that it is destroyed after it: the folder still exists while the
    // app shuts down.
    test::TempFolder dir_;
    std::unique_ptr<MainApp> app_;
};

// Follows the two roads to a load, the menu entry and the setup guide's button. The first must
// stop at the layout question before any file dialog, the second must do nothing at all while a
// capture holds the cable.
TEST_F(MenuActions, LoadAsksAboutAnUnsavedPinLayoutFirstAndNothingWhileBusy) {
    DialogScript dialogs;
    show_changed_recording();
    // Confirms that the helper really produced a changed layout; otherwise the missing prompt
    // below would be blamed on the menu.
    ASSERT_TRUE(app_->replay_model_changed());
    app_->menu().run(view::MenuAction::LoadRecording);
    EXPECT_EQ(app_->window().layout_prompt(), LayoutPrompt::OpeningRecording);
    EXPECT_TRUE(dialogs.opened.empty());

    // The prompt from the first half is put away, so that a None at the end shows that the second
    // request did not raise it again. The layout still counts as changed at this point, so only
    // the held cable keeps the question back.
    app_->window().set_layout_prompt(LayoutPrompt::None);
    test::hold_cable(*app_, backends::CableHolder::Capture);
    app_->request_recording_load();  // the setup guide's button, clicked as a capture started
    EXPECT_EQ(app_->window().layout_prompt(), LayoutPrompt::None);
    EXPECT_TRUE(dialogs.opened.empty());
}

TEST_F(MenuActions, LoadOpensTheDialogAndReportsARefusedFile) {
    DialogScript dialogs;
    // The sequence number is noted so that a cancelled dialog which logged even one line would be
    // noticed.
    const auto logged = app_->services().activity().activity_log.sequence;
    app_->menu().run(view::MenuAction::LoadRecording);  // cancelled: nothing to report
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].filter_name, "Quellmar .QM waveform");
    EXPECT_EQ(dialogs.opened[0].extensions.front(), "qm");
    EXPECT_EQ(app_->services().activity().activity_log.sequence, logged);

    // The name lies in the temporary folder but is never created, so the request gets past the
    // dialog and fails on the file itself. The error is expected as soon as run returns, with no
    // polling and no load left pending.
    dialogs.answer = dir_.path() / "missing.qm";
    app_->menu().run(view::MenuAction::LoadRecording);
    EXPECT_EQ(app_->services().status_text(), "Waveform load failed");
    EXPECT_EQ(last_log().level, LogLevel::Error);
    EXPECT_EQ(last_log().message, "Waveform file does not exist: " + (dir_.path() / "missing.qm").string());
    EXPECT_FALSE(app_->recording().load_pending());
}

TEST_F(MenuActions, SaveWarnsWithoutSamplesAndOffersTheShownRecordingsName) {
    DialogScript dialogs;
    // Called directly and not through the menu, so the method's own check for samples is what
    // answers, with a warning in place of a dialog.
    app_->save_recording_dialog();
    EXPECT_TRUE(dialogs.saved.empty());
    EXPECT_EQ(last_log().level, LogLevel::Warning);
    EXPECT_EQ(last_log().message, "No waveform samples to record.");

    add_samples(5);
    app_->capture().waveform().set_source("recording-file:bench");
    // The proposal is taken from this remembered path, split in two: /captures becomes the folder
    // and "run 7.qm" the name. The file need not exist for that.
    app_->recording().remember_replay(fs::path("/captures/run 7.qm"), std::nullopt, 0);
    // An action waiting for the save must be dropped when the dialog is cancelled. If it stayed, a
    // later unrelated save would go on to open a recording.
    app_->recording().set_after_save_action(AfterSaveAction::OpenRecording);
    app_->menu().run(view::MenuAction::SaveRecording);  // cancelled
    ASSERT_EQ(dialogs.saved.size(), 1u);
    EXPECT_EQ(dialogs.saved[0], (platform::SaveDialogRequest{"Quellmar .QM waveform", "qm", fs::path("/captures"), "run 7.qm"}));
    EXPECT_EQ(app_->recording().after_save_action(), AfterSaveAction::Nothing);

    // The Pins drawer's Save, taken by the frame, asks as File > Save .QM does.
    app_->recording().request_pin_drawer_save();
    // The agreement and the tour are put aside so that the frame run by update has the ordinary
    // window to deal with. The pending request is taken up inside that update, which is where the
    // second dialog comes from.
    app_->onboarding().skip_agreement();
    test::FakeFrame frame;
    QuietPainter painter;
    app_->onboarding().set_tour_step(std::nullopt);
    app_->update(frame, painter);
    ASSERT_EQ(dialogs.saved.size(), 2u);
    // An equal request also shows that the first cancel did not forget the recording's folder and
    // name.
    EXPECT_EQ(dialogs.saved[1], dialogs.saved[0]);

    // A CPU-package job holds the history: no dialog at all.
    test::hold_cable(*app_, backends::CableHolder::CpuPackageJob);
    app_->save_recording_dialog();
    EXPECT_EQ(dialogs.saved.size(), 2u);
}

TEST_F(MenuActions, SaveStartsTheBackgroundSaveToTheChosenFile) {
    DialogScript dialogs;
    add_samples(20);
    // Here the dialog is answered, so the save goes ahead. No recording was remembered beforehand,
    // which is why the proposed name is the default one.
    dialogs.answer = dir_.path() / "saved.qm";
    app_->menu().run(view::MenuAction::SaveRecording);
    ASSERT_EQ(dialogs.saved.size(), 1u);
    EXPECT_EQ(dialogs.saved[0].proposed_name, "quellmar-capture.qm");
    // The file is written in the background and its result is taken over by poll_recording_save,
    // so the wait has to poll as well as look. The file and the log line are checked only after
    // nothing is pending any more.
    ASSERT_TRUE(test::wait_until([&] {
        app_->poll_recording_save();
        return !app_->recording().save_pending();
    }));
    EXPECT_TRUE(fs::is_regular_file(dir_.path() / "saved.qm"));
    EXPECT_EQ(last_log().level, LogLevel::Success) << last_log().message;
}

TEST_F(MenuActions, ExportWarnsWithoutSamplesAndWritesTheChosenFormat) {
    DialogScript dialogs;
    // The flag picks the format: true asks for a VCD file, false for CSV. Without samples neither
    // the format nor the dialog matters, only the warning.
    app_->export_waveform_dialog(false);
    EXPECT_TRUE(dialogs.saved.empty());
    EXPECT_EQ(last_log().message, "No waveform samples to export.");

    add_samples(3);
    dialogs.answer = dir_.path() / "out.vcd";
    app_->export_waveform_dialog(true);
    ASSERT_EQ(dialogs.saved.size(), 1u);
    // No recording path was remembered, so the request carries no folder and proposes the default
    // name with the extension of the format.
    EXPECT_EQ(dialogs.saved[0], (platform::SaveDialogRequest{"Value Change Dump", "vcd", std::nullopt, "quellmar-capture.vcd"}));
    EXPECT_TRUE(test::read_file(dir_.path() / "out.vcd").starts_with("$date"));

    // A folder in the file's place: the failure is logged, nothing is claimed.
    fs::create_directories(dir_.path() / "taken.csv");
    // A folder already bears the chosen name, so the file cannot be written there. That gives a
    // write failure that does not depend on the permissions of the user running the tests.
    dialogs.answer = dir_.path() / "taken.csv";
    app_->export_waveform_dialog(false);
    EXPECT_EQ(dialogs.saved.back().filter_name, "CSV report");
    EXPECT_EQ(last_log().level, LogLevel::Error);
}

// The menu runs an action only if it is still allowed at that moment, whatever was drawn. Each
// refusal is told from the state it would have changed, since nothing else reports it.
TEST_F(MenuActions, EntriesNoLongerAllowedDoNothing) {
    app_->menu().run(view::MenuAction::ClearWaveform);  // nothing to clear
    EXPECT_FALSE(app_->window().clear_waveform_prompt_open());
    // With samples present, the held cable is the only reason left for a refusal. The same action
    // succeeds once the cable is free, which proves that it was the cable and not the samples.
    add_samples(4);
    test::hold_cable(*app_, backends::CableHolder::CpuPackageJob);  // the whole Measure menu is off
    app_->menu().run(view::MenuAction::ClearWaveform);
    EXPECT_FALSE(app_->window().clear_waveform_prompt_open());
    test::free_cable(*app_);
    app_->menu().run(view::MenuAction::ClearWaveform);
    EXPECT_TRUE(app_->window().clear_waveform_prompt_open());

    test::hold_cable(*app_, backends::CableHolder::Capture);
    app_->menu().run(view::MenuAction::EnvironmentCheck);
    EXPECT_FALSE(app_->window().environment_window_open());
}

TEST_F(MenuActions, SettingsAndSetupGuideOpenWhileACaptureRuns) {
    add_samples(4);
    for (const auto holder : {backends::CableHolder::Capture, backends::CableHolder::CpuPackageJob}) {
        test::hold_cable(*app_, holder);
        // Both flags and the tab are reset in each pass. Otherwise the second holder would find
        // them as the first pass left them and succeed without the menu doing anything.
        app_->window().set_settings_open(false);
        app_->window().set_setup_guide_requested(false);
        // Starts from another tab, so that ending on Waveform can only be the setup guide's doing.
        app_->window().show_tab(CentralTab::Device);
        app_->menu().run(view::MenuAction::Settings);
        EXPECT_TRUE(app_->window().settings_open());
        app_->menu().run(view::MenuAction::SetupGuide);
        EXPECT_TRUE(app_->window().setup_guide_requested());
        EXPECT_EQ(app_->window().central_tab(), CentralTab::Waveform);
        test::free_cable(*app_);
    }
}

TEST_F(MenuActions, ExportsTheCurrentViewFromTheFileMenu) {
    DialogScript dialogs;
    app_->menu().run(view::MenuAction::ExportVcd);  // greyed: nothing to export, nothing asked
    EXPECT_TRUE(dialogs.saved.empty());

    add_samples(6);
    // Both formats run through the same steps, writing view.vcd and then view.csv. Success is read
    // from the file on disk and from the log, because the dialog's record only proves that the
    // question was asked.
    for (const auto& [action, extension] : {std::pair{view::MenuAction::ExportVcd, "vcd"}, std::pair{view::MenuAction::ExportCsv, "csv"}}) {
        const fs::path file = dir_.path() / (std::string("view.") + extension);
        dialogs.answer = file;
        app_->menu().run(action);
        // Guards the call to back() that follows, which must not be made on an empty list.
        ASSERT_FALSE(dialogs.saved.empty());
        EXPECT_EQ(dialogs.saved.back().extension, extension);
        EXPECT_TRUE(fs::exists(file)) << extension;
        EXPECT_EQ(last_log().level, LogLevel::Success) << last_log().message;
    }
}

// Help > Setup Guide's page gives way to the waveform once samples arrive after it.
TEST_F(MenuActions, TheSetupGuidePageGivesWayToArrivingSamples) {
    add_samples(4);
    app_->menu().run(view::MenuAction::SetupGuide);
    // The count of 4 matches the samples already there when the guide was asked for, so nothing
    // has arrived and the page stays, on the second call as well as the first.
    app_->window().follow_waveform(4, false);
    app_->window().follow_waveform(4, false);
    EXPECT_TRUE(app_->window().setup_guide_requested()) << "the waveform shown when it was asked for keeps it";
    // The count goes from 4 to 9, which means that samples came after the request, and the page
    // gives way.
    app_->window().follow_waveform(9, true);
    EXPECT_FALSE(app_->window().setup_guide_requested());
    // Asked for again, it watches afresh.
    app_->menu().run(view::MenuAction::SetupGuide);
    // The same 9 no longer counts as new, because the second request starts from what is there
    // now.
    app_->window().follow_waveform(9, false);
    EXPECT_TRUE(app_->window().setup_guide_requested());
}

TEST_F(MenuActions, EnvironmentCheckRunsOnceAtATimeAndEndsWithItsLines) {
    app_->menu().open_environment_check();
    ASSERT_TRUE(app_->window().environment_window_open());
    ASSERT_TRUE(qv::test::adapters_state(*app_).environment_check.running());
    const auto* first = &*qv::test::adapters_state(*app_).environment_check.pending;
    app_->menu().open_environment_check();  // a second click while it runs
    EXPECT_EQ(&*qv::test::adapters_state(*app_).environment_check.pending, first);
    // The worker's report is taken over only by polling, so running() would stay true if the wait
    // merely looked at it.
    ASSERT_TRUE(test::wait_until([&] {
        app_->adapters().poll_environment_check();
        return !qv::test::adapters_state(*app_).environment_check.running();
    }));
    const auto& lines = qv::test::adapters_state(*app_).environment_check.report.lines;
    // The report has a fixed number of lines in a fixed order. Only their beginnings are compared,
    // since the rest depends on the machine and the tools installed on it.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_TRUE(lines[0].starts_with("Platform: linux / "));
    EXPECT_TRUE(lines[2].starts_with("jtagconfig: "));
    EXPECT_TRUE(lines[3].starts_with("quartus_stp: "));

    // Checking again keeps the last report on show until the new one arrives.
    app_->menu().open_environment_check();
    EXPECT_EQ(qv::test::adapters_state(*app_).environment_check.report.lines.size(), 6u);
    // The second check is waited out too, so the test does not end with a worker still at its job.
    EXPECT_TRUE(test::wait_until([&] {
        app_->adapters().poll_environment_check();
        return !qv::test::adapters_state(*app_).environment_check.running();
    }));
}

// Plays the worker with a bare channel and no thread, so both moments can be tested exactly: a
// sender that is still there but silent, and one that is gone.
TEST_F(MenuActions, AWorkerThatEndsWithoutAReportLeavesTheRetryLine) {
    auto& check = qv::test::adapters_state(*app_).environment_check;
    check.report.lines = {"Platform: earlier"};
    {
        // The receiver is moved into the check and so outlives this block, while the sender is
        // destroyed at its end. That closes the channel without a report in it.
        auto [sender, receiver] = platform::make_bounded_channel<backends::EnvironmentCheckReport>(1);
        check.pending.emplace(std::move(receiver));
        EXPECT_FALSE(check.poll());  // still running: the earlier lines stay on show
        EXPECT_EQ(check.report.lines, std::vector<std::string>{"Platform: earlier"});
    }  // the sender goes without sending
    // A closed, empty channel counts as the end of the run: poll returns true, the check no longer
    // runs, and the earlier lines are replaced by the single line about no result.
    EXPECT_TRUE(check.poll());
    EXPECT_FALSE(check.running());
    EXPECT_EQ(check.report.lines, std::vector<std::string>{std::string(backends::ENVIRONMENT_CHECK_NO_RESULT)});
}

TEST_F(MenuActions, SetupButtonsRecheckTheirConditionsWhenClicked) {
    DialogScript dialogs;
    test::hold_cable(*app_, backends::CableHolder::Capture);  // started in the frame the button was drawn
    // Both actions would start with a file dialog, so an empty list of opened dialogs covers the
    // two refusals at once.
    app_->menu().run_quick_action(view::QuickAction::ImportBsdl);
    app_->menu().run_quick_action(view::QuickAction::ApplyPinAssignment);
    EXPECT_TRUE(dialogs.opened.empty());
    test::free_cable(*app_);
    // The script's answer is still empty, so the dialog opens and is cancelled. Its filter shows
    // that the right file type was asked for.
    app_->menu().run_quick_action(view::QuickAction::ImportBsdl);
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].filter_name, "BSDL");

    // Finding cables works whatever runs, and reports what it found.
    test::hold_cable(*app_, backends::CableHolder::Capture);
    // The number taken here also serves as an index below: the app is new and its log holds that
    // many entries, so entries[logged] is the first line the search for cables adds.
    const auto logged = app_->services().activity().activity_log.sequence;
    app_->menu().run_quick_action(view::QuickAction::DetectCables);
    EXPECT_GT(app_->services().activity().activity_log.sequence, logged);
    EXPECT_TRUE(app_->services().activity().activity_log.entries[logged].message.starts_with("USB scan found "));

    app_->window().set_system_log_open(false);
    app_->window().set_system_log_open(true);
    EXPECT_TRUE(app_->window().system_log_open());
}

TEST_F(MenuActions, ChoosingALanguageSwitchesAndRemembersIt) {
    const auto sequence = app_->services().activity().activity_log.sequence;
    // Choosing the language already in use must return before writing, so the absence of the file
    // is the proof.
    app_->services().choose_language(i18n::UiLanguage::English);  // already chosen: nothing
    EXPECT_FALSE(fs::exists(*app_->services().language_file()));
    // One call has to reach three places: the service's own language, the process-wide setting
    // behind chinese_selected, and the file read back at the next start. The log is left alone.
    app_->services().choose_language(i18n::UiLanguage::TraditionalChinese);
    EXPECT_EQ(app_->services().language(), i18n::UiLanguage::TraditionalChinese);
    EXPECT_TRUE(i18n::chinese_selected());
    EXPECT_EQ(i18n::load_ui_language(*app_->services().language_file()), i18n::UiLanguage::TraditionalChinese);
    EXPECT_EQ(app_->services().activity().activity_log.sequence, sequence);
}

}  // namespace
}  // namespace qv::app
