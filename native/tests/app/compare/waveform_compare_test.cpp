// The compare panes' loads and the alignment around them: the newest load wins, a clear ends a
// load, a failure keeps what was shown, a finished load fits the view and unlocks, and a locked
// pair follows the pane that moved.
#include "app/compare/waveform_compare.h"

#include "app/main_app.h"
#include "app/roads/app_package_roads.h"
#include "i18n/translate.h"
#include "support/fake_frame.h"
#include "support/test_files.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

namespace qv::app {
namespace {

namespace fs = std::filesystem;

// The reader the panes get in place of the file loader, steered by the file's name:
// "end-<µs>.qm" is a two-signal recording whose last sample is at that time (markers at 1,000
// and 2,000 µs), "gate-..." waits until the gate opens first, "bad.qm" fails.
std::atomic<bool> gate_open{false};

// Runs off the test's thread: a gated read waits here while the test goes on, which is why the
// gate is atomic. "gate-end-1000.qm" becomes "gate-end-1000", then "end-1000", and gives an end
// time of 1,000 µs.
Result<model::LoadedWaveform, formats::LoadError> scripted_reader(const fs::path& path, const std::optional<model::JtagDevice>&,
                                                                  formats::LoadProgress& progress, const formats::RecordingLoadLimits&) {
    std::string name = path.stem().string();
    if (name.starts_with("gate-")) {
        while (!gate_open.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Removes the five characters of "gate-", so that the first dash left is the one before
        // the number.
        name.erase(0, 5);
    }
    progress.report(40);
    progress.report(250);
    // Has to come before the number is parsed: "bad" holds no digits, and stoull would throw
    // instead of giving this load error.
    if (name == "bad") return err(formats::LoadError{formats::LoadErrorKind::HeaderUnreadable, {}, {}});
    const std::uint64_t end = std::stoull(name.substr(name.find('-') + 1));
    model::LoadedWaveform w;
    for (const char* pin : {"P0", "P1", "P2"}) {
        model::Pin p;
        p.id = p.name = pin;
        w.device.pins.push_back(p);
    }
    w.device.name = "DUT";
    w.signal_pins = {0, 2, 7};  // 7 names no pin and is ignored
    // The times start at 5,000 rather than 0, so a pane has to count from the first sample. An end
    // of 400 gives 5,000, 5,200 and 5,400.
    for (std::uint64_t t : {std::uint64_t{0}, end / 2, end})
        w.samples.push_back(model::HistorySample{{0, 1, 0}, {}, w.samples.size(), 5'000 + t});
    w.segments = {{5'000, 5'000 + end, std::nullopt}};
    w.markers_us = {6'000, 7'000};  // counted from the first sample: 1,000 and 2,000 µs
    return w;
}

// Nothing has to exist under this path, since the scripted reader looks only at the name.
void load(ComparePane& pane, const std::string& file) { start_compare_load(pane, fs::path("/data") / file, false, {}, scripted_reader); }

// Polls until the load ends; true when it did within the deadline.
bool finish(ComparePane& pane) {
    // A failed load ends too and gives true, so callers must look at the pane for the outcome.
    return test::wait_until([&] { return poll_compare_load(pane, false); }, std::chrono::seconds(10));
}

TEST(ComparePane, ALoadShowsTheRecordingsSignalsAndFitsItsLength) {
    // With ten divisions across the view, 5,000,000 µs fits at exactly 500,000 per division. The
    // short recording would need 40 but gets 100 at step 0, and the longest would need 90,000,000
    // but gets 60,000,000, so the fit stays within the scale's steps.
    struct Case {
        std::string file;
        double micros_per_div;
        std::size_t step;
    } cases[] = {
        {"end-400.qm", 100, 0},
        {"end-5000000.qm", 500'000, 11},
        {"end-900000000.qm", 60'000'000, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ComparePane pane = empty_compare_pane(false);
        EXPECT_EQ(pane.status, "No waveform loaded");
        load(pane, c.file);
        // Still 0% whatever the reader has reported by now, because its reports reach the pane
        // only through a poll.
        EXPECT_EQ(pane.status, "Loading " + c.file + ": 0%");
        ASSERT_TRUE(finish(pane));
        EXPECT_FALSE(pane.loading());
        ASSERT_TRUE(pane.loaded());
        EXPECT_EQ(pane.file_name, c.file);
        // Signal 7 counts here although it names no pin.
        EXPECT_EQ(pane.status, "Loaded 3 samples / 3 signals");
        const auto& view = pane.waveform.view();
        EXPECT_EQ(view.micros_per_div, c.micros_per_div);
        EXPECT_EQ(view.scale_index, c.step);
        EXPECT_EQ(view.view_start_us, 0.0);
        EXPECT_FALSE(view.follow_tail);
        EXPECT_EQ(view.time_slots[capture::kMarkerA], 1'000u);
        EXPECT_EQ(view.time_slots[capture::kMarkerB], 2'000u);
        // This device has no pins, so the three found below can only come from the recording.
        const model::JtagDevice none;
        const auto& pins = pane.waveform.device(none).pins;
        ASSERT_EQ(pins.size(), 3u);
        EXPECT_TRUE(pins[0].visible);
        EXPECT_FALSE(pins[1].visible) << "no signal names it";
        EXPECT_TRUE(pins[2].visible);
    }
}

TEST(ComparePane, OnlyTheNewestLoadCountsAndAClearEndsOne) {
    // The gate is shared by the whole file, so it is closed before the first gated load; left
    // open, that load would not wait.
    gate_open = false;
    ComparePane pane = empty_compare_pane(false);
    // Still waiting at the gate when the next load replaces it, so its result can only come late.
    load(pane, "gate-end-1000.qm");
    load(pane, "end-3000.qm");
    ASSERT_TRUE(finish(pane));
    EXPECT_EQ(pane.file_name, "end-3000.qm");
    const double shown = pane.waveform.view().micros_per_div;

    // A load cleared away: its late result changes nothing.
    load(pane, "gate-end-9000000.qm");
    clear_compare_pane(pane, false);
    EXPECT_FALSE(pane.loaded());
    EXPECT_EQ(pane.status, "No waveform loaded");
    // Lets go both waiting readers: the load that was replaced and the one that was cleared away.
    gate_open = true;
    // Gives the released readers time to finish, so that a late result can be there for the poll
    // to ignore.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // With no load under way there is no end to report, hence false.
    EXPECT_FALSE(poll_compare_load(pane, false));
    EXPECT_FALSE(pane.loaded());
    EXPECT_TRUE(pane.file_name.empty());
    EXPECT_NE(shown, 0.0);
}

TEST(ComparePane, AFailedLoadKeepsTheRecordingOnShow) {
    ComparePane pane = empty_compare_pane(false);
    load(pane, "end-3000.qm");
    ASSERT_TRUE(finish(pane));
    load(pane, "bad.qm");
    ASSERT_TRUE(finish(pane));
    EXPECT_TRUE(pane.status.starts_with("Load failed: ")) << pane.status;
    EXPECT_TRUE(pane.loaded());
    // The name changes only with a successful load, so it goes on matching the samples on show.
    EXPECT_EQ(pane.file_name, "end-3000.qm");
    EXPECT_EQ(pane.waveform.history().samples_appended(), 3u);
}

TEST(ComparePane, ProgressIsCappedAndALostSenderEndsTheLoadAbnormally) {
    ComparePane pane = empty_compare_pane(false);
    // A channel made by hand takes the place of a load's thread, so the test decides which
    // messages arrive and when the sender goes.
    auto [sender, receiver] = platform::make_bounded_channel<recording::CompareLoadMessage>(recording::kCompareChannelDepth);
    pane.load_task.emplace(std::move(receiver));
    // Messages count only if they carry this number; the one with load_id 3 belongs to an earlier
    // load.
    pane.load_generation = 4;
    recording::CompareLoadMessage stale;
    stale.load_id = 3;
    stale.percent = 77;
    // Queued ahead of the current message, so the poll has to read past a stale one instead of
    // stopping at it. Both wait before the single poll, so the channel must hold at least two.
    ASSERT_TRUE(sender.send(std::move(stale)));
    recording::CompareLoadMessage progress;
    progress.load_id = 4;
    progress.percent = 250;
    ASSERT_TRUE(sender.send(std::move(progress)));
    EXPECT_FALSE(poll_compare_load(pane, false));
    EXPECT_EQ(pane.status, "Loading: 100%");
    { auto gone = std::move(sender); }
    // The sender is gone without having sent a result. The poll must report an end here, or the
    // pane would stay in its loading state with nothing left to finish it.
    EXPECT_TRUE(poll_compare_load(pane, false));
    EXPECT_EQ(pane.status, "The waveform load task ended abnormally");
    EXPECT_FALSE(pane.loading());
}

TEST(ComparePane, ANameThatIsNotTextLoadsAsWaveform) {
    ComparePane pane = empty_compare_pane(false);
    load(pane, "end-\xff\xfe.qm");  // the reader fails on it; only the name matters here
    // The bytes FF and FE never occur in UTF-8, so the status says "waveform" in place of the file
    // name.
    EXPECT_EQ(pane.status, "Loading waveform: 0%");
    // stoull throws on this name rather than returning a load error, and the load still has to
    // end.
    ASSERT_TRUE(finish(pane));
}

// Two equal recordings with different targets: marker A at 1,000 µs on top and marker B at 4,500
// µs below, so the bottom is 3,500 µs later when locked.
class CompareAlignment : public ::testing::Test {
protected:
    WaveformCompare compare;

    void SetUp() override {
        reset_waveform_compare(compare, false);
        load(compare.top, "end-100000.qm");
        load(compare.bottom, "end-100000.qm");
        ASSERT_TRUE(test::wait_until(
            [&] {
                // Polls the pair rather than each pane through finish(), because the pair's poll
                // also sets the alignment status that the first test reads.
                poll_compare_loads(compare, false);
                return compare.top.loaded() && compare.bottom.loaded();
            },
            std::chrono::seconds(10)));
        // Set only after the loads have ended, since a finished load places its own markers and
        // would put B back at 2,000.
        compare.bottom.waveform.view().time_slots[capture::kMarkerB] = 4'500;
        // Index 1 picks marker B as the bottom pane's target.
        compare.lower_marker = 1;
        // Zoomed in from the fitted view, so that a view can start anywhere up to 90,000 µs.
        view(CompareSide::Top).micros_per_div = view(CompareSide::Bottom).micros_per_div = 1'000;
    }
    capture::WaveformViewState& view(CompareSide side) { return compare.pane(side).waveform.view(); }
};

TEST_F(CompareAlignment, LockingAlignsAndAMovedPaneCarriesTheOther) {
    EXPECT_EQ(compare.alignment_status, "New waveform loaded; the top and bottom timelines are independent again.");
    ASSERT_TRUE(compare_targets_placed(compare));
    lock_compare(compare, false);
    EXPECT_TRUE(compare.locked);
    EXPECT_EQ(compare.alignment_status, "Locked A (Reference) ↔ B (Reference); bottom is offset 3500 us from top.");

    // The bottom pane zooms while drawn; after it the top follows at the same scale.
    const auto before = watch_pane(compare, CompareSide::Bottom);
    // These two changes stand for what drawing the pane would do between watch_pane and
    // follow_pane.
    view(CompareSide::Bottom).micros_per_div = 2'000;
    // The top lands at 4,000 - 3,500 = 500 µs. A bottom start below 3,500 would ask the top to
    // begin before 0.
    view(CompareSide::Bottom).view_start_us = 4'000;
    follow_pane(compare, CompareSide::Bottom, before, false);
    EXPECT_EQ(view(CompareSide::Top).micros_per_div, 2'000);
    // Compares distances to the targets: both views start 500 µs before their own marker.
    EXPECT_DOUBLE_EQ(view(CompareSide::Top).view_start_us - 1'000, view(CompareSide::Bottom).view_start_us - 4'500);

    // A pane drawn without change moves nothing.
    const auto still = watch_pane(compare, CompareSide::Top);
    // A shift of a quarter microsecond counts as no change, so tiny differences do not make one
    // pane push the other.
    view(CompareSide::Top).view_start_us += 0.25;
    const double bottom_start = view(CompareSide::Bottom).view_start_us;
    follow_pane(compare, CompareSide::Top, still, false);
    EXPECT_EQ(view(CompareSide::Bottom).view_start_us, bottom_start);

    unlock_compare(compare, false);
    EXPECT_FALSE(compare.locked);
    EXPECT_EQ(compare.alignment_status, "Unlocked; the top and bottom timelines can be operated independently again.");
}

TEST_F(CompareAlignment, ClearingALockedPaneOrAnEndedLoadUnlocks) {
    lock_compare(compare, false);
    const auto before = watch_pane(compare, CompareSide::Bottom);
    // Clears the pane alone, which knows nothing of the lock; follow_pane then finds the target
    // gone and unlocks the pair.
    clear_compare_pane(compare.bottom, false);
    follow_pane(compare, CompareSide::Bottom, before, false);
    EXPECT_FALSE(compare.locked);
    EXPECT_EQ(compare.alignment_status, "Alignment markers cleared; the top and bottom timelines are independent again.");

    // The bottom pane has no recording now, but a marker placed by hand is enough to lock again.
    // The target goes back to A because the clear took B away.
    compare.bottom.waveform.view().time_slots[capture::kMarkerA] = 1'000;
    compare.lower_marker = 0;
    lock_compare(compare, false);
    ASSERT_TRUE(compare.locked);
    load(compare.top, "bad.qm");  // a failed load ends a load all the same
    ASSERT_TRUE(test::wait_until(
        [&] {
            poll_compare_loads(compare, false);
            return !compare.locked;
        },
        std::chrono::seconds(10)));
    EXPECT_EQ(compare.alignment_status, "New waveform loaded; the top and bottom timelines are independent again.");
}

class ComparePackage : public ::testing::Test {
protected:
    // Declared before app, whose initializer reads its path; members are built in this order and
    // destroyed in reverse, so the folder outlives the window.
    test::TempFolder dir;
    MainApp app = [this] {
        StartupInputs in;
        in.per_user_folder = dir.path();
        return MainApp::create(in);
    }();
};

TEST_F(ComparePackage, InstallAndOpenShowTheWindowAndRemovalEmptiesIt) {
    EXPECT_FALSE(app.compare().compare().window_open);
    app.packages().install(FeaturePackageId::WaveformCompare, AppPackageRoads(app));
    EXPECT_TRUE(app.compare().compare().window_open);
    // Closed by hand, so that the open below has a window to bring back.
    app.compare().compare().window_open = false;
    // A false result goes with a window that did open, so it must not be read as a success flag.
    EXPECT_FALSE(app.packages().open(FeaturePackageId::WaveformCompare, AppPackageRoads(app)));
    EXPECT_TRUE(app.compare().compare().window_open);

    load(app.compare().compare().top, "end-3000.qm");
    ASSERT_TRUE(finish(app.compare().compare().top));
    // Set directly, without markers or lock_compare: only the reset on removal matters here.
    app.compare().compare().locked = true;
    app.compare().compare().upper_label = "mine";
    app.packages().remove(FeaturePackageId::WaveformCompare, AppPackageRoads(app));
    EXPECT_FALSE(app.compare().compare().window_open);
    EXPECT_FALSE(app.compare().compare().top.loaded());
    EXPECT_FALSE(app.compare().compare().locked);
    // Removal drops even a label the user typed, unlike a change of language.
    EXPECT_EQ(app.compare().compare().upper_label, "Reference");
    EXPECT_EQ(app.compare().compare().alignment_status, "The top and bottom timelines are independent now.");
}

// The window's texts set while English are said again in Chinese once the language changes,
// and back; a label the user typed stays as typed.
TEST_F(ComparePackage, AChosenLanguageSaysTheStandingTextsAgain) {
    app.packages().install(FeaturePackageId::WaveformCompare, AppPackageRoads(app));
    WaveformCompare& compare = app.compare().compare();
    compare.lower_label = "mine";
    test::FakeFrame frame;
    app.services().choose_language(i18n::UiLanguage::TraditionalChinese);
    // The texts are checked only after this poll, which follows the choice of language.
    app.compare().poll(frame);
    EXPECT_EQ(compare.upper_label, i18n::translate(true, "Reference"));
    EXPECT_NE(compare.upper_label, "Reference") << "the default label has its Chinese text";
    EXPECT_EQ(compare.lower_label, "mine");
    EXPECT_EQ(compare.top.status, i18n::translate(true, "No waveform loaded"));
    EXPECT_EQ(compare.alignment_status, i18n::translate(true, "The top and bottom timelines are independent now."));

    app.services().choose_language(i18n::UiLanguage::English);
    app.compare().poll(frame);
    // On the way back the Chinese default must still be known as a default and not be taken for a
    // typed label.
    EXPECT_EQ(compare.upper_label, "Reference");
    EXPECT_EQ(compare.bottom.status, "No waveform loaded");
    EXPECT_EQ(compare.alignment_status, "The top and bottom timelines are independent now.");
}

}  // namespace
}  // namespace qv::app
