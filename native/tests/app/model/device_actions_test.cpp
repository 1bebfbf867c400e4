// The window's device actions: choosing another device model, importing a BSDL, and the review
// that Start Scan asks for before shifting a SAMPLE instruction read from a workspace.
#include "support/controller_state.h"
#include "app/capture/scan_review.h"
#include "app/main_app.h"
#include "app/workspace/workspace_controller.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qv::app {
namespace {

// Starts an application on an empty per-user folder, with one start-up device at index 0. The next
// imported device therefore lands at index 1.
MainApp fresh_app(const test::TempFolder& dir) {
    StartupInputs inputs;
    inputs.per_user_folder = dir.path();
    return MainApp::create(inputs);
}

// The fixture root comes from a macro, so the test does not depend on the directory it is run
// from.
const std::filesystem::path CYCLONE_V = std::filesystem::path(QV_TEST_FIXTURES) / "bsdl" / "5CSEMA5F31C6.bsd";

// Needs at least one log entry, because back() on an empty list is undefined. The text is returned
// as a copy, so later entries cannot invalidate it.
std::string last_log(const MainApp& app) { return app.services().activity().activity_log.entries.back().message; }

TEST(DeviceActions, ImportingABsdlAddsOrReplacesAndSelectsItAndStartsTheWaveformAfresh) {
    test::TempFolder dir;
    auto app = fresh_app(dir);
    // Two samples of one pin, so that an emptied waveform can be told from one that never held
    // anything.
    app.capture().waveform().load_recording({{{1}, {}, 0, 0}, {{0}, {}, 1, 1000}}, {0}, {}, {});
    app.capture().waveform().set_source("recording");

    app.workspace().import_bsdl_from(CYCLONE_V);
    ASSERT_EQ(app.model().devices().size(), 2u);
    EXPECT_EQ(app.model().selected_index(), 1u);
    EXPECT_EQ(app.model().selected_device().name, "CYCLONE_V_5CSEMA5F31");
    // The pin count is taken from the imported device itself, so the check compares the log with
    // the model and does not repeat a number from the fixture.
    EXPECT_EQ(last_log(app), "Loaded BSDL CYCLONE_V_5CSEMA5F31 with " + std::to_string(app.model().selected_device().pins.size()) + " pins.");
    EXPECT_EQ(app.services().activity().activity_log.entries.back().level, activity::LogLevel::Success);
    EXPECT_EQ(app.capture().waveform().history().memory_samples().size(), 0u);
    // Both parts have to go. If the source stayed "recording", the now empty waveform would still
    // pass for a loaded one.
    EXPECT_EQ(app.capture().waveform().source(), "empty");
    EXPECT_FALSE(app.model().selected_device().sample_needs_review);

    // The same file again from the window: it takes the place of the device of that name, as an
    // agent's load does, and stays selected.
    app.model().selected_device().pins.front().custom_name = "renamed";
    app.workspace().import_bsdl_from(CYCLONE_V);
    ASSERT_EQ(app.model().devices().size(), 2u);
    EXPECT_EQ(app.model().selected_index(), 1u);
    EXPECT_FALSE(app.model().selected_device().pins.front().custom_name) << "the fresh model, not the old one";
}

TEST(DeviceActions, AFailedImportLogsTheReasonAndChangesNothing) {
    test::TempFolder dir;
    auto app = fresh_app(dir);
    const auto broken = dir.path() / "broken.bsd";
    std::ofstream(broken) << "entity nothing is\n";
    // A full copy of the list, taken before the failures, so the comparison below covers every
    // device and not just the count.
    const auto before = app.model().devices();
    // One file that exists but breaks off in the middle of its entity, and one that does not
    // exist. Parsing and opening fail in different places, yet both must end in the same kind of
    // log line.
    for (const auto& path : {broken, dir.path() / "missing.bsd"}) {
        app.workspace().import_bsdl_from(path);
        EXPECT_TRUE(last_log(app).starts_with("BSDL import failed: ")) << last_log(app);
        EXPECT_EQ(app.services().activity().activity_log.entries.back().level, activity::LogLevel::Error);
        EXPECT_EQ(app.model().devices(), before);
    }
}

TEST(DeviceActions, ChoosingAnotherDeviceClearsTheWaveformAndSaysSo) {
    test::TempFolder dir;
    auto app = fresh_app(dir);
    // The import leaves two devices with index 1 selected. The waveform is loaded after it,
    // because importing would have cleared it.
    app.workspace().import_bsdl_from(CYCLONE_V);
    app.capture().waveform().load_recording({{{1}, {}, 0, 0}, {{0}, {}, 1, 1000}}, {0}, {}, {});
    app.capture().waveform().set_source("recording");
    const auto log_size = app.services().activity().activity_log.entries.size();

    // Choosing the current device returns early. Without that, a click on the selected entry would
    // throw away the samples.
    app.choose_device(1);  // already selected: nothing happens
    EXPECT_EQ(app.capture().waveform().history().memory_samples().size(), 2u);

    app.choose_device(0);
    EXPECT_EQ(app.model().selected_index(), 0u);
    EXPECT_EQ(app.capture().waveform().history().memory_samples().size(), 0u);
    EXPECT_EQ(app.capture().waveform().source(), "empty");
    // The status line is the only place that tells the user the samples are gone, since no log
    // entry is written.
    EXPECT_EQ(app.services().status_text(), "Selected " + app.model().selected_device().name + "; waveform cleared");
    EXPECT_EQ(app.services().activity().activity_log.entries.size(), log_size) << "a device change writes no log line";
}

// Takes one application through the whole exchange: start, leave the window open, cancel, start
// again, continue. The flag on the device decides whether the review is asked for, and only
// continuing clears it.
TEST(ScanReview, StartScanWaitsForTheReviewThenCancelOrContinue) {
    test::TempFolder dir;
    auto app = fresh_app(dir);
    app.workspace().import_bsdl_from(CYCLONE_V);
    // Set by hand because a BSDL import leaves the flag false, and no review would be produced
    // without it.
    app.model().selected_device().sample_needs_review = true;  // as a workspace load leaves it
    const auto review = scan_review_of(app.model().selected_device());
    ASSERT_TRUE(review);
    EXPECT_EQ(review->instruction, "SAMPLE");
    // The bits shown are those of the device's own SAMPLE opcode, so the user judges exactly what
    // would be shifted.
    EXPECT_EQ(review->bits, app.model().selected_device().sample_instruction->opcode);
    EXPECT_EQ(review->device, "CYCLONE_V_5CSEMA5F31");

    // With the flag set, this raises the prompt and stops there. The scan goes on only through the
    // answer.
    app.capture().start_scan(app.roads());
    ASSERT_TRUE(app.capture().scan_review_prompt());
    // Pending stands for a frame in which no button was pressed, so it must change nothing while
    // the review is still due.
    app.capture().answer_scan_review(app.roads(), ScanReviewAnswer::Pending);
    EXPECT_TRUE(app.capture().scan_review_prompt()) << "the window stays up";
    app.capture().answer_scan_review(app.roads(), ScanReviewAnswer::Cancel);
    EXPECT_FALSE(app.capture().scan_review_prompt());
    EXPECT_TRUE(app.model().selected_device().sample_needs_review) << "cancel leaves the device unreviewed";

    // The flag survived the cancel, so a second start asks again and does not slip past the
    // review.
    app.capture().start_scan(app.roads());
    ASSERT_TRUE(app.capture().scan_review_prompt());
    app.capture().answer_scan_review(app.roads(), ScanReviewAnswer::Continue);
    EXPECT_FALSE(app.capture().scan_review_prompt());
    EXPECT_FALSE(app.model().selected_device().sample_needs_review);
    // The scan went on to the chain check, which has no adapter here.
    EXPECT_EQ(last_log(app), "Connect a supported JTAG adapter before checking the physical IDCODE.");

    // Another device that needs no review ends the wait on the next frame.
    qv::test::capture_state(app).scan_review_prompt = true;
    // Even a Pending answer looks at the device again. Finding nothing to review, it drops the
    // prompt, which would otherwise wait for an answer about a device no longer selected.
    app.capture().answer_scan_review(app.roads(), ScanReviewAnswer::Pending);
    EXPECT_FALSE(app.capture().scan_review_prompt());
}

}  // namespace
}  // namespace qv::app
