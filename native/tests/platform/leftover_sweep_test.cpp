// What a killed run leaves (its private folder, a half-written file's temporary) is cleared by a
// later run once its maker is gone, and never while it runs; SIGTERM becomes a request to end.
#include "platform/atomic_file.h"
#include "platform/owner_process.h"
#include "platform/process.h"
#include "platform/temp_dir.h"
#include "platform/termination_signal.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

namespace qv::platform {
namespace {

namespace fs = std::filesystem;

// Gives the id of a process that has ended, for names that should look abandoned. The id names
// nobody until the system hands it out again. If the program cannot be started, the failure is
// recorded and the result is 0.
std::uint64_t ended_process_id() {
    SpawnOptions spawn;
    spawn.program = "true";
    auto child = ChildProcess::spawn(spawn);
    EXPECT_TRUE(child.ok());
    if (!child.ok()) return 0;
    const auto pid = static_cast<std::uint64_t>(child.value().pid());
    // Waiting reaps the child. Without it a zombie would keep the id in use, and the process would
    // still seem to exist.
    child.value().wait();
    return pid;
}

// Makes a folder with one file in it, so that a sweep has to remove the content as well. The mode
// is set by chmod because the one given at creation is narrowed by the umask.
fs::path folder(const fs::path& path, mode_t mode) {
    fs::create_directories(path);
    ::chmod(path.c_str(), mode);
    std::ofstream(path / "block.qmhist") << "x";
    return path;
}

TEST(OwnerProcess, ReadsTheLeadingIdAndTellsLiveFromGone) {
    EXPECT_EQ(leading_process_id("1234-abc"), std::optional<std::uint64_t>(1234));
    // The id has to be digits at the very start, closed by a dash: "1234" lacks the dash, "12a-"
    // has a letter before it, and 99999999999 is larger than a 32-bit process id can be.
    for (const char* text : {"", "-1", "12a-", "1234", "abc-1", "99999999999-x"}) EXPECT_EQ(leading_process_id(text), std::nullopt) << text;
    const std::uint64_t gone = ended_process_id();
    EXPECT_TRUE(owner_is_gone(gone));
    EXPECT_FALSE(owner_is_gone(static_cast<std::uint64_t>(::getpid()))) << "never this process";
    // An ordinary user who probes process 1 with a signal gets EPERM, not ESRCH; being refused
    // access must not be read as the process being gone.
    EXPECT_FALSE(owner_is_gone(1)) << "init always runs";
}

TEST(LeftoverSweep, OnlyOurPrivateFoldersOfGoneProcessesGo) {
    // A base folder of its own keeps the sweep away from what other runs left in the shared
    // temporary folder, and makes the returned count exact.
    auto base = make_private_dir(::testing::TempDir(), "qv-sweep-");
    ASSERT_TRUE(base.ok()) << base.error();
    const std::string gone = std::to_string(ended_process_id());
    // This folder meets the conditions for removal: our prefix, the id of an ended process, and
    // mode 0700. Each of the other five misses one of them, so a wrongly removed folder points to
    // the condition that was not checked.
    const fs::path stale = folder(*base / ("quellmar-vorn-" + gone + "-AbC123"), 0700);
    const fs::path live = folder(*base / "quellmar-vorn-1-AbC123", 0700);
    const fs::path ours = folder(*base / ("quellmar-vorn-" + std::to_string(::getpid()) + "-AbC123"), 0700);
    const fs::path older = folder(*base / "quellmar-vorn-AbC123", 0700);            // no owner's id: unknown
    const fs::path open = folder(*base / ("quellmar-vorn-" + gone + "-Open12"), 0755);  // not private
    const fs::path other = folder(*base / ("other-" + gone + "-AbC123"), 0700);

    EXPECT_EQ(sweep_stale_private_dirs_in(*base), 1u);
    EXPECT_FALSE(fs::exists(stale));
    for (const fs::path& kept : {live, ours, older, open, other}) EXPECT_TRUE(fs::exists(kept)) << kept;
    fs::remove_all(*base);
}

TEST(LeftoverSweep, AWriteClearsTheTemporariesThatKilledWritersLeft) {
    auto base = make_private_dir(::testing::TempDir(), "qv-sweep-");
    ASSERT_TRUE(base.ok()) << base.error();
    const std::string gone = std::to_string(ended_process_id());
    const fs::path target = *base / "run.qm";
    // A temporary sits beside its target and is named after it: a dot, the target's name,
    // ".writing-", the writer's process id and two more numbers. The sweep reads target and owner
    // from that name.
    const fs::path stale = *base / (".run.qm.writing-" + gone + "-77-0");
    const fs::path live = *base / ".run.qm.writing-1-77-0";
    const fs::path other = *base / (".notes.txt.writing-" + gone + "-77-0");
    for (const fs::path& p : {stale, live, other}) std::ofstream(p) << "half";

    auto file = AtomicFile::create(target);
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file->write(std::string_view("new")));
    ASSERT_TRUE(file->commit().ok());
    // Looked at only after the commit, so the test does not fix which step of the write does the
    // clearing.
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live)) << "a running writer's temporary stays";
    EXPECT_TRUE(fs::exists(other)) << "another target's temporary is not this write's business";
    fs::remove_all(*base);
}

// A run in another process namespace (a container sharing /tmp) names itself by an id that means
// nothing here, so its folder and its half-written file look abandoned by their names alone: the
// mark it holds on them is what keeps them, until it ends.
TEST(LeftoverSweep, WhatALiveRunHoldsStaysWhateverItsIdSays) {
    auto base = make_private_dir(::testing::TempDir(), "qv-sweep-");
    ASSERT_TRUE(base.ok()) << base.error();
    const std::string gone = std::to_string(ended_process_id());
    const fs::path held_folder = folder(*base / ("quellmar-vorn-" + gone + "-Held12"), 0700);
    const fs::path target = *base / "run.qm";
    const fs::path held_file = *base / (".run.qm.writing-" + gone + "-5-0");
    std::ofstream(held_file) << "half";
    // The mark belongs to an open descriptor, so both stay open across the first sweep and the
    // first write. Reading access is enough, and a folder can be opened no other way.
    UniqueFd folder_mark(::open(held_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    UniqueFd file_mark(::open(held_file.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(hold_as_owner(folder_mark.get(), held_folder));
    ASSERT_TRUE(hold_as_owner(file_mark.get(), held_file));

    // The same kind of name with a gone id is removed in the tests above; here the mark is the
    // only difference, and the count is 0.
    EXPECT_EQ(sweep_stale_private_dirs_in(*base), 0u);
    // An ASSERT inside this lambda leaves only the lambda: the failure is recorded, but the test
    // goes on.
    auto write = [&] {
        auto file = AtomicFile::create(target);
        ASSERT_TRUE(file.ok());
        ASSERT_TRUE(file->write(std::string_view("new")));
        ASSERT_TRUE(file->commit().ok());
    };
    write();
    EXPECT_TRUE(fs::exists(held_folder));
    EXPECT_TRUE(fs::exists(held_file));

    // Closing the descriptors stands for the end of the other run, since the kernel closes them in
    // the same way when a process dies.
    folder_mark.reset();
    file_mark.reset();
    EXPECT_EQ(sweep_stale_private_dirs_in(*base), 1u);
    write();
    EXPECT_FALSE(fs::exists(held_folder)) << "once its run has ended";
    EXPECT_FALSE(fs::exists(held_file));
    fs::remove_all(*base);
}

TEST(LeftoverSweep, TheRunsOwnFolderAndTemporariesAreHeld) {
    auto dir = private_temp_dir();
    ASSERT_TRUE(dir.ok()) << dir.error();
    // take_abandoned gives a value when it could take the path over, so an empty result means that
    // somebody holds it. A hold by this same process counts too.
    const auto held = [](const fs::path& path) { return !take_abandoned(path, fs::is_directory(path)).has_value(); };
    EXPECT_TRUE(held(*dir));
    auto file = AtomicFile::create(*dir / "run.qm");
    ASSERT_TRUE(file.ok());
    // The numbers at the end of the temporary's name are not known here, so it is found by its
    // prefix.
    std::optional<fs::path> temporary;
    for (const auto& entry : fs::directory_iterator(*dir))
        if (entry.path().filename().string().starts_with(".run.qm.writing-")) temporary = entry.path();
    ASSERT_TRUE(temporary);
    EXPECT_TRUE(held(*temporary));
}

// A save cut short by kill -9 leaves its temporary beside the target, in a folder no later run
// looks into: the killed run's private folder lists it, and the sweep of that folder removes it.
TEST(LeftoverSweep, AKilledRunsHalfWrittenSavesGoWithItsPrivateFolder) {
    auto base = make_private_dir(::testing::TempDir(), "qv-sweep-");
    ASSERT_TRUE(base.ok()) << base.error();
    const fs::path saves = *base / "recordings";
    fs::create_directories(saves);
    const std::string gone = std::to_string(ended_process_id());
    const fs::path run = folder(*base / ("quellmar-vorn-" + gone + "-AbC123"), 0700);
    fs::create_directories(run / "writing");
    int entries = 0;
    // Adds one entry to the run's list, in the form the sweep reads: a file N.path in the writing
    // folder whose whole content is the path, without a newline.
    const auto list = [&](const fs::path& listed) { std::ofstream(run / "writing" / (std::to_string(entries++) + ".path")) << listed.string(); };

    // Of the listed files only this one may go: it is a regular file, its name has the temporary's
    // form and the gone run's id, and nobody holds it. Each other entry fails one of these
    // conditions.
    const fs::path stale = saves / (".run.qm.writing-" + gone + "-7-0");
    const fs::path others = saves / ".notes.qm.writing-1-7-0";   // named for another run
    const fs::path plain = saves / "keep.qm";                     // not a temporary at all
    const fs::path target = saves / "target.qm";
    const fs::path link = saves / (".link.qm.writing-" + gone + "-7-1");
    const fs::path held = saves / (".held.qm.writing-" + gone + "-7-2");
    for (const fs::path& p : {stale, others, plain, target, held}) std::ofstream(p) << "half";
    // The link's own name would pass the check of names, but it points at a finished save. The
    // target is not in the list, so it could only be reached by following the link.
    fs::create_symlink(target, link);
    for (const fs::path& p : {stale, others, plain, link, held}) list(p);
    // A relative path would be resolved against the sweeping process's current folder, not the one
    // the killed run had.
    list(fs::path(".relative.qm.writing-" + gone + "-7-3"));  // only absolute paths are read
    UniqueFd mark(::open(held.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(hold_as_owner(mark.get(), held));  // a live run in another process namespace

    // The count is of private folders: the half-written save removed along with this one does not
    // add to it.
    EXPECT_EQ(sweep_stale_private_dirs_in(*base), 1u);
    EXPECT_FALSE(fs::exists(run));
    EXPECT_FALSE(fs::exists(stale));
    for (const fs::path& kept : {others, plain, target, held}) EXPECT_TRUE(fs::exists(kept)) << kept;
    EXPECT_TRUE(fs::is_symlink(link)) << "a link is never taken for the file";
    fs::remove_all(*base);
}

TEST(LeftoverSweep, ARunListsEachTemporaryWhileItIsWritten) {
    auto dir = private_temp_dir();
    ASSERT_TRUE(dir.ok()) << dir.error();
    auto made = make_private_dir(::testing::TempDir(), "qv-list-");
    ASSERT_TRUE(made.ok()) << made.error();
    const fs::path saves = *made;
    // Reads the paths now in this run's list. The private folder is shared by the whole process,
    // so entries outside this test's folder are left out. Errors go into ec, so a writing folder
    // that does not exist gives an empty list and no exception.
    const auto listed = [&] {
        std::vector<std::string> paths;
        std::error_code ec;
        for (fs::directory_iterator it(*dir / "writing", ec), end; !ec && it != end; it.increment(ec)) {
            std::ifstream in(it->path());
            std::string text((std::istreambuf_iterator<char>(in)), {});
            if (text.starts_with(saves.string())) paths.push_back(text);
        }
        return paths;
    };
    {
        auto kept = AtomicFile::create(saves / "kept.qm");
        auto dropped = AtomicFile::create(saves / "dropped.qm");
        ASSERT_TRUE(kept.ok() && dropped.ok());
        const auto paths = listed();
        ASSERT_EQ(paths.size(), 2u);
        for (const std::string& path : paths) {
            EXPECT_TRUE(fs::exists(path)) << path;
            // The writer's own process id is in the name; a later sweep compares it with the run
            // whose list it is reading.
            EXPECT_TRUE(fs::path(path).filename().string().find(".writing-" + std::to_string(::getpid()) + "-") != std::string::npos);
        }
        ASSERT_TRUE(kept->commit().ok());
        // The commit took its own entry out; the other file's entry stays until its object is
        // destroyed at the end of the block.
        EXPECT_EQ(listed().size(), 1u);
    }
    EXPECT_TRUE(listed().empty()) << "a temporary removed unwritten leaves the list too";
    EXPECT_TRUE(fs::exists(saves / "kept.qm"));
    fs::remove_all(saves);
}

// The callback captures nothing and may run on another thread, so the count is an atomic outside
// the test.
std::atomic<int> g_wakes{0};

TEST(TerminationSignal, ASignalIsARequestTakenOnceAndWakesTheWaiter) {
    ASSERT_TRUE(watch_termination_signals([] { ++g_wakes; }));
    EXPECT_FALSE(take_termination_request());
    ASSERT_EQ(::raise(SIGTERM), 0);  // the process lives on: the handler only notes it
    // The wake-up does not have to come before raise returns, so the test polls for it, for at
    // most 5 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (g_wakes.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(g_wakes.load(), 1);
    EXPECT_TRUE(take_termination_request());
    // Taking the request clears it, so one signal cannot end two waits.
    EXPECT_FALSE(take_termination_request());
    // The handler went with the first signal: a second one would end the process at once.
    struct sigaction now {};
    ::sigaction(SIGTERM, nullptr, &now);
    // The call above passes no new action, so it only reads the current one and changes nothing.
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace qv::platform
