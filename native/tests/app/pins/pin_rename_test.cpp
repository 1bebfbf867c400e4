// The "Rename pin" window's answers: apply (and log), cancel, or keep editing.
#include "support/controller_state.h"
#include "app/main_app.h"
#include "app/pins/pin_rename.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::app;

namespace {

// Builds the application around the caller's folder, so the per-user files belong to one test. The
// folder must outlive the application.
MainApp app_in(const std::filesystem::path& folder) {
    StartupInputs in;
    in.per_user_folder = folder;
    return MainApp::create(in);
}

}  // namespace

TEST(PinRename, ApplyCancelAndStillOpen) {
    qv::test::TempFolder dir;
    MainApp app = app_in(dir.path());
    // The reference points into the device's pin list, so it stays good only while that list is
    // neither resized nor replaced. The renames below change the pin in place.
    auto& pin = app.model().selected_device().pins.at(0);
    const std::string original = pin.name;
    const auto logged = app.services().activity().activity_log.entries.size();
    // An empty result is put in place first, so that its absence after Submit shows that a rename
    // drops it.
    qv::test::capture_state(app).waveform_validation = analysis::validation::WaveformValidation{};

    // StillOpen stores the request for the next frame with its spaces intact. Trimming here would
    // change the text under the user's cursor.
    app.pins().answer_rename(app.model().selected_device().pins, qv::test::capture_state(app).waveform_validation, RenamePinRequest{"  NET_A ", 0, false}, RenameAnswer::StillOpen);
    ASSERT_TRUE(app.pins().state().drawer.rename_pin);
    EXPECT_EQ(app.pins().state().drawer.rename_pin->text, "  NET_A ");

    app.pins().answer_rename(app.model().selected_device().pins, qv::test::capture_state(app).waveform_validation, RenamePinRequest{"NET_B", 0, false}, RenameAnswer::Cancel);
    EXPECT_FALSE(app.pins().state().drawer.rename_pin);
    EXPECT_FALSE(pin.custom_name);

    // Submit trims "  NET_A " to "NET_A", makes pin 0 the whole selection, drops the validation
    // result and adds one log line. That line identifies the pin by its number, not its old name.
    app.pins().answer_rename(app.model().selected_device().pins, qv::test::capture_state(app).waveform_validation, RenamePinRequest{"  NET_A ", 0, false}, RenameAnswer::Submit);
    EXPECT_EQ(pin.custom_name, "NET_A");
    EXPECT_EQ(app.pins().state().selected_pins, (std::set<std::size_t>{0}));
    EXPECT_FALSE(app.capture().waveform_validation());
    ASSERT_EQ(app.services().activity().activity_log.entries.size(), logged + 1);
    EXPECT_EQ(app.services().activity().activity_log.entries.back().message, "Renamed pin " + pin.number + " to NET_A");

    // The same name again changes nothing and logs nothing; the original name clears it.
    app.pins().answer_rename(app.model().selected_device().pins, qv::test::capture_state(app).waveform_validation, RenamePinRequest{"NET_A", 0, false}, RenameAnswer::Submit);
    EXPECT_EQ(app.services().activity().activity_log.entries.size(), logged + 1);
    // The text equals pin.name, so the custom name is emptied instead of holding a copy of the
    // original.
    app.pins().answer_rename(app.model().selected_device().pins, qv::test::capture_state(app).waveform_validation, RenamePinRequest{original, 0, false}, RenameAnswer::Submit);
    EXPECT_FALSE(pin.custom_name);
    // A pin past the list is dropped.
    app.pins().answer_rename(app.model().selected_device().pins, qv::test::capture_state(app).waveform_validation, RenamePinRequest{"X", 99999, false}, RenameAnswer::StillOpen);
    // StillOpen stored the request in the first call, but index 99999 has no pin, so here the
    // drawer ends up empty.
    EXPECT_FALSE(app.pins().state().drawer.rename_pin);
}

TEST(PinRename, ApplyWinsWhenBothFlagsAreSetInOneFrame) {
    // The first flag is apply and the second is cancel.
    EXPECT_EQ(rename_answer(true, true), RenameAnswer::Submit);
    EXPECT_EQ(rename_answer(true, false), RenameAnswer::Submit);
    EXPECT_EQ(rename_answer(false, true), RenameAnswer::Cancel);
    EXPECT_EQ(rename_answer(false, false), RenameAnswer::StillOpen);
}

TEST(PinRename, ButtonRowReadsApplyAtTheRightEdgeAndCancelToItsLeft) {
    // Room to spare: Apply ends at the edge, Cancel ends one spacing before Apply.
    const auto wide = rename_buttons_x(100, 368, 50, 45, 8);
    // Apply starts at 368 - 45 = 323 and Cancel at 323 - 8 - 50 = 265, which is still right of the
    // limit of 100.
    EXPECT_FLOAT_EQ(wide.apply + 45, 368);
    EXPECT_FLOAT_EQ(wide.cancel + 50 + 8, wide.apply);
    // Too narrow: the pair starts after "Use original" instead of running over it.
    const auto narrow = rename_buttons_x(300, 368, 50, 45, 8);
    // Right alignment would again put Cancel at 265, left of the limit of 300. Cancel therefore
    // moves to 300 and Apply to 300 + 50 + 8 = 358, even though Apply then ends at 403, past the
    // edge at 368.
    EXPECT_FLOAT_EQ(narrow.cancel, 300);
    EXPECT_FLOAT_EQ(narrow.apply, 358);
}
