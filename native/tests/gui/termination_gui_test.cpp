// The program ended by a signal, as a service manager or Ctrl+C in a terminal ends it: it closes
// as from the close box, and the private folder a killed run left behind is swept at the start.
#include "gui/gui_program.h"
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
    platform::SpawnOptions spawn;
    spawn.program = "true";
    auto child = platform::ChildProcess::spawn(spawn);
    if (!child.ok()) return 0;
    const auto pid = static_cast<std::uint64_t>(child.value().pid());
    child.value().wait();
    return pid;
}

std::size_t files_under(const fs::path& folder) {
    std::size_t count = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) ++count;
    return count;
}

TEST(ProgramEnd, TerminationSignalsCloseTheWindowAndKilledRunsAreSwept) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const auto dir = fresh_test_dir("gui-signal");
        const fs::path run = dir / "run";
        fs::create_directories(run);
        ::chmod(run.c_str(), 0700);
        const std::uint64_t gone = ended_process_id();
        ASSERT_NE(gone, 0u);
        const fs::path stale = run / ("quellmar-vorn-" + std::to_string(gone) + "-AbC123");
        fs::create_directories(stale / "waveform-cache" / (std::to_string(gone) + "-0"));
        write_file(stale / "waveform-cache" / (std::to_string(gone) + "-0") / "block-0.qmhist", "blocks");
        ::chmod(stale.c_str(), 0700);
        const fs::path kept = run / "quellmar-vorn-1-Live12";  // pid 1 always runs
        fs::create_directories(kept);
        ::chmod(kept.c_str(), 0700);

        auto started = ProgramFixture::start({.dir = dir, .env = {{"XDG_RUNTIME_DIR", run.string()}}});
        ASSERT_TRUE(started.ok()) << started.error();
        GuiProgram& gui = started.value()->program();
        ASSERT_TRUE(gui.wait_for_frames(2));
        EXPECT_FALSE(fs::exists(stale)) << "the folder of a run that was killed is swept at the start";
        EXPECT_TRUE(fs::exists(kept)) << "a live process's folder stays";

        const auto status = gui.signal_and_wait(signal);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->code, std::optional<int>(0)) << "ended through the window's close, not by the signal";
        EXPECT_EQ(status->signal, std::nullopt);
        // This run's own folder keeps no cache blocks or temporaries.
        const std::string own = "quellmar-vorn-" + std::to_string(gui.program_pid()) + "-";
        for (const auto& entry : fs::directory_iterator(run))
            if (entry.path().filename().string().starts_with(own)) EXPECT_EQ(files_under(entry.path()), 0u) << entry.path();
    }
}

}  // namespace
}  // namespace qv::test::gui
