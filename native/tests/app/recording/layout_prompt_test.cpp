// "Save the pin layout?": when it is asked, and what each answer does to the pending close or
// load, with the file dialogs answered by the test.
#include "app/main_app.h"
#include "app/recording/recording_controller.h"

#include "model/pin_layout_fingerprint.h"
#include "platform/open_dialog.h"
#include "platform/save_dialog.h"
#include "support/test_files.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::app;

namespace {

class LayoutPromptTest : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_app();
        // Each open dialog is counted and then cancelled, so a load gets as far as its dialog and
        // no further.
        previous_open_ = platform::set_open_dialog_handler([this](const platform::OpenDialogRequest&) {
            ++open_dialogs_;
            return std::optional<std::filesystem::path>();
        });
        // The answer is read when the dialog opens, so a test can set save_answer_ at any point
        // before it triggers the save.
        previous_save_ = platform::set_save_dialog_handler([this](const platform::SaveDialogRequest&) {
            ++save_dialogs_;
            return save_answer_;
        });
    }
    // The handlers are shared by the whole process and capture this fixture, so the earlier ones
    // must be back before the fixture is destroyed.
    void TearDown() override {
        platform::set_open_dialog_handler(std::move(previous_open_));
        platform::set_save_dialog_handler(std::move(previous_save_));
    }

    // Replaces the application but keeps the folder, the dialog counters and the save answer, so
    // counts run on across several applications in one test.
    void fresh_app() {
        StartupInputs inputs;
        inputs.per_user_folder = dir_.path();
        app_.emplace(MainApp::create(inputs));
    }

    // A recording on show whose pin layout was edited after it was opened.
    void show_edited_recording() {
        MainApp& a = *app_;
        a.capture().waveform().load_recording({{{1}, {}, 0, 0}, {{0}, {}, 1, 1000}}, {0}, {{0, 1000, std::nullopt}}, {});
        a.capture().waveform().set_source("recording-file");
        // The fingerprint has to be taken before the pin is edited, because the later comparison
        // is against this remembered value.
        a.recording().remember_replay(std::nullopt, a.model().selected_device().id,
                                      model::pin_layout_fingerprint(a.model().selected_device().pins));
        // Flipping the flag gives a different layout whatever the pin's starting state was.
        a.model().selected_device().pins[0].visible = !a.model().selected_device().pins[0].visible;
        // A failed ASSERT in a helper returns only from the helper, and the calling test carries
        // on.
        ASSERT_TRUE(a.replay_model_changed());
    }

    MainApp& app() { return *app_; }

    // Members are destroyed in reverse order, so the application goes before the folder it works
    // in.
    test::TempFolder dir_;
    std::optional<MainApp> app_;
    int open_dialogs_ = 0;
    int save_dialogs_ = 0;
    // Empty means that the user cancels the save dialog.
    std::optional<std::filesystem::path> save_answer_;
    platform::OpenDialogHandler previous_open_;
    platform::SaveDialogHandler previous_save_;
};

TEST_F(LayoutPromptTest, LoadAsksFirstOnlyWhenTheLayoutChanged) {
    // With no edited recording on show there is nothing to ask, so the load goes straight to its
    // file dialog.
    app().request_recording_load();
    EXPECT_EQ(open_dialogs_, 1);
    EXPECT_EQ(app().window().layout_prompt(), LayoutPrompt::None);

    show_edited_recording();
    app().request_recording_load();
    // The count stays at 1 because the prompt holds the load back until it is answered.
    EXPECT_EQ(open_dialogs_, 1);
    EXPECT_EQ(app().window().layout_prompt(), LayoutPrompt::OpeningRecording);

    // "Don't save" goes on to the load's file dialog.
    app().answer_layout_prompt(LayoutPromptChoice::DontSave);
    EXPECT_EQ(open_dialogs_, 2);
    EXPECT_EQ(app().window().layout_prompt(), LayoutPrompt::None);
}

TEST_F(LayoutPromptTest, AnswersToAPendingClose) {
    struct Case {
        LayoutPromptChoice choice;
        bool closes;
    };
    // None means that no button has been pressed yet, so the prompt stays up for the next frame.
    // Cancel and DontSave both take it down, but only DontSave lets the window close.
    const Case cases[] = {{LayoutPromptChoice::Cancel, false}, {LayoutPromptChoice::DontSave, true}, {LayoutPromptChoice::None, false}};
    for (const Case& c : cases) {
        // DontSave leaves the close flags set, so each case needs an application of its own.
        fresh_app();
        app().window().set_layout_prompt(LayoutPrompt::Closing);
        app().answer_layout_prompt(c.choice);
        EXPECT_EQ(app().window().close_window_requested(), c.closes) << static_cast<int>(c.choice);
        EXPECT_EQ(app().window().close_confirmed(), c.closes) << static_cast<int>(c.choice);
        EXPECT_EQ(app().window().layout_prompt(),
                  c.choice == LayoutPromptChoice::None ? LayoutPrompt::Closing : LayoutPrompt::None);
    }
    EXPECT_EQ(open_dialogs_, 0);
}

TEST_F(LayoutPromptTest, SaveWhoseDialogIsCancelledForgetsTheClose) {
    show_edited_recording();
    // save_answer_ is still empty, so the save dialog opens and comes back cancelled.
    app().window().set_layout_prompt(LayoutPrompt::Closing);
    app().answer_layout_prompt(LayoutPromptChoice::Save);
    EXPECT_EQ(save_dialogs_, 1);
    EXPECT_FALSE(app().recording().save_pending());
    // If the pending close were kept here, a later, unrelated save could close the window.
    EXPECT_EQ(app().recording().after_save_action(), AfterSaveAction::Nothing);
    EXPECT_FALSE(app().window().close_window_requested());
    EXPECT_FALSE(app().window().close_confirmed());
}

TEST_F(LayoutPromptTest, SaveWithNoSamplesIsRefusedAndForgetsTheLoad) {
    app().window().set_layout_prompt(LayoutPrompt::OpeningRecording);
    // A usable path is ready, so the missing file at the end comes from the refusal and not from a
    // cancelled dialog. The refusal happens before the dialog opens.
    save_answer_ = dir_.path() / "never.qm";
    app().answer_layout_prompt(LayoutPromptChoice::Save);
    EXPECT_EQ(save_dialogs_, 0);
    EXPECT_EQ(app().services().activity().activity_log.entries.back().message, "No waveform samples to record.");
    EXPECT_EQ(app().recording().after_save_action(), AfterSaveAction::Nothing);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "never.qm"));
}

TEST_F(LayoutPromptTest, ASuccessfulSaveClosesTheWindowWithoutAskingAgain) {
    show_edited_recording();
    app().window().set_layout_prompt(LayoutPrompt::Closing);
    save_answer_ = dir_.path() / "kept.qm";
    app().answer_layout_prompt(LayoutPromptChoice::Save);
    // Save only starts the writing. The close is remembered as the action to take afterwards, and
    // the window stays open while the save is pending.
    ASSERT_TRUE(app().recording().save_pending());
    EXPECT_EQ(app().recording().after_save_action(), AfterSaveAction::CloseWindow);
    EXPECT_FALSE(app().window().close_window_requested());
    // Each try polls the save before looking at whether it is still pending, as the application
    // picks up the outcome in that poll.
    ASSERT_TRUE(test::wait_until([&] {
        app().poll_recording_save();
        return !app().recording().save_pending();
    }));
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "kept.qm"));
    EXPECT_TRUE(app().window().close_window_requested());
    // Requested and confirmed are both set, so the close goes through without raising the prompt a
    // second time.
    EXPECT_TRUE(app().window().close_confirmed());
    // The saved file now holds the layout: nothing is left to ask about.
    EXPECT_FALSE(app().replay_model_changed());
}

}  // namespace
