// The program ended by a signal, as a service manager or Ctrl+C in a terminal ends it: it closes
// as from the close box, a save still running stops without leaving a file, the run's private
// folder goes with it, and the private folder a killed run left behind is swept at the start.
#include "formats/qm/recording_writer.h"
#include "gui/bench_steps.h"
#include "gui/gui_program.h"
#include "support/recording_test_support.h"
#include "support/program_fixture.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace qv::test::gui {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended and been reaped.
std::uint64_t ended_process_id() {
    // The program "true" exits by itself at once, so the wait below is short.
    platform::SpawnOptions spawn;
    spawn.program = "true";
    auto child = platform::ChildProcess::spawn(spawn);
    // Zero marks a failed spawn, and the caller asserts against it before it builds a folder name
    // from the id.
    if (!child.ok()) return 0;
    const auto pid = static_cast<std::uint64_t>(child.value().pid());
    // Until it is waited for, an ended child stays a zombie that holds its id, and a check for a
    // live process could still find it.
    child.value().wait();
    return pid;
}

std::size_t files_under(const fs::path& folder) {
    std::size_t count = 0;
    std::error_code ec;
    // Errors go to ec instead of an exception: a missing folder counts as 0, and so does a tree
    // that holds only folders.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) ++count;
    return count;
}

TEST(ProgramEnd, TerminationSignalsCloseTheWindowAndKilledRunsAreSwept) {
    // A failed ASSERT leaves the whole test, so SIGINT is tried only when the round for SIGTERM
    // got through its asserts.
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const auto dir = fresh_test_dir("gui-signal");
        const fs::path run = dir / "run";
        fs::create_directories(run);
        ::chmod(run.c_str(), 0700);
        const std::uint64_t gone = ended_process_id();
        ASSERT_NE(gone, 0u);
        // The dead id stands between the dashes, so id 4321 gives quellmar-vorn-4321-AbC123. Only
        // that id and the random-looking ending set this name apart from the kept folder's.
        const fs::path stale = run / ("quellmar-vorn-" + std::to_string(gone) + "-AbC123");
        fs::create_directories(stale / "waveform-cache" / (std::to_string(gone) + "-0"));
        // With a file two folders down, the sweep has to remove a filled tree and not just an
        // empty folder.
        write_file(stale / "waveform-cache" / (std::to_string(gone) + "-0") / "block-0.qmhist", "blocks");
        ::chmod(stale.c_str(), 0700);
        const fs::path kept = run / "quellmar-vorn-1-Live12";  // pid 1 always runs
        fs::create_directories(kept);
        ::chmod(kept.c_str(), 0700);

        // TMPDIR points the program at run, so the two planted folders lie where it keeps its own.
        auto started = ProgramFixture::start({.dir = dir, .env = {{"TMPDIR", run.string()}}});
        ASSERT_TRUE(started.ok()) << started.error();
        GuiProgram& gui = started.value()->program();
        ASSERT_TRUE(gui.wait_for_frames(2));
        EXPECT_FALSE(fs::exists(stale)) << "the folder of a run that was killed is swept at the start";
        EXPECT_TRUE(fs::exists(kept)) << "a live process's folder stays";

        const auto status = gui.signal_and_wait(signal);
        ASSERT_TRUE(status);
        // A process ended by the signal's default action would report the signal here instead of a
        // normal exit with code 0.
        EXPECT_EQ(status->code, std::optional<int>(0)) << "ended through the window's close, not by the signal";
        EXPECT_EQ(status->signal, std::nullopt);
        // This run's own folder keeps no cache blocks or temporaries.
        const std::string own = "quellmar-vorn-" + std::to_string(gui.program_pid()) + "-";
        // The dash that ends the prefix keeps id 123 from matching a folder of id 1234. Only files
        // are counted, so an empty folder of this run passes.
        for (const auto& entry : fs::directory_iterator(run))
            if (entry.path().filename().string().starts_with(own)) EXPECT_EQ(files_under(entry.path()), 0u) << entry.path();
    }
}

// A recording long enough that saving it again is still running when the signal comes.
fs::path write_long_recording(const fs::path& dir) {
    constexpr std::size_t kPins = 24;
    // With 24 pins this makes 36 million levels to write, which keeps the save busy.
    constexpr std::uint64_t kRows = 1'500'000;
    model::LoadedWaveform w;
    std::vector<model::Pin> pins;
    for (std::size_t p = 0; p < kPins; ++p) pins.push_back(make_pin("P" + std::to_string(p), "SIGNAL_" + std::to_string(p)));
    w.device = make_device(std::move(pins));
    for (std::size_t p = 0; p < kPins; ++p) w.signal_pins.push_back(p);
    w.samples.reserve(kRows);
    for (std::uint64_t i = 0; i < kRows; ++i) {
        model::HistorySample s;
        s.levels.resize(kPins);
        // Pin p changes level every 2^(p % 12) rows: pin 0 on each row, pin 11 every 2048, and
        // pins 12 to 23 repeat the first twelve. Row 5 is binary 101, so pins 0 and 2 are high and
        // pin 1 is low.
        for (std::size_t p = 0; p < kPins; ++p) s.levels[p] = static_cast<std::uint8_t>((i >> (p % 12)) & 1);
        s.index = i;
        s.time_us = i * 10;
        w.samples.push_back(std::move(s));
    }
    // The segment ends at the time of the last row, 1,499,999 * 10 = 14,999,990 us, not one step
    // after it.
    w.segments = {{0, (kRows - 1) * 10, std::nullopt}};
    w.source = "generated-test";
    const fs::path path = dir / "long.qm";
    auto written = formats::qm::write_recording_file(path, w);
    // ASSERT needs a function that returns void, so a failed write is only recorded and the path
    // is still returned.
    EXPECT_TRUE(written.ok()) << written.error().message();
    return path;
}

TEST(ProgramEnd, TheSignalStopsALongSaveAndLeavesNothingBehind) {
    const auto dir = fresh_test_dir("gui-signal-save");
    const fs::path run = dir / "run";
    fs::create_directories(run);
    ::chmod(run.c_str(), 0700);
    const fs::path recording = write_long_recording(dir);
    // The target gets a folder of its own, apart from the recording, so that the check for an
    // empty folder at the end sees only what the save left.
    const fs::path target = dir / "saved" / "again.qm";
    fs::create_directories(target.parent_path());

    ProgramOptions options;
    options.dir = dir;
    options.preview = "waveform:" + recording.string();
    options.save_files = target.string();
    options.env = {{"TMPDIR", run.string()}};
    auto started = ProgramFixture::start(std::move(options));
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();
    ASSERT_TRUE(gui.wait_for("the recording loaded", [](const WidgetSnapshot& s) { return log_has(s, "Loaded "); },
                             std::chrono::seconds(120)));
    ASSERT_TRUE(file_menu(gui, "save_qm"));
    // The signal must arrive while the save runs, so the test goes on as soon as the log reports
    // its start.
    ASSERT_TRUE(gui.wait_for("the save started", [](const WidgetSnapshot& s) { return log_has(s, "Saving "); },
                             std::chrono::seconds(60)));

    const std::string own = "quellmar-vorn-" + std::to_string(gui.program_pid()) + "-";
    const auto own_folders = [&] {
        std::size_t count = 0;
        // Each comparison adds 0 or 1 to the count.
        for (const auto& entry : fs::directory_iterator(run)) count += entry.path().filename().string().starts_with(own);
        return count;
    };

    const auto status = gui.signal_and_wait(SIGTERM, std::chrono::seconds(60));
    ASSERT_TRUE(status) << gui.program_output();
    EXPECT_EQ(status->code, std::optional<int>(0)) << "one signal ends it, through the window's close";
    EXPECT_EQ(status->signal, std::nullopt);
    // This line shows that the signal met a running save; an empty target folder alone would also
    // fit a save that never began.
    EXPECT_NE(gui.program_output().find("the end request stopped the waveform save to " + target.string() + "; nothing was saved."),
              std::string::npos)
        << gui.program_output();
    // Nothing under the target's name, no temporary beside it, and no private folder of the run.
    EXPECT_TRUE(fs::is_empty(target.parent_path()));
    // Stricter than the test above: the folder itself must be gone, not just its files.
    EXPECT_EQ(own_folders(), 0u);
}

}  // namespace
}  // namespace qv::test::gui
