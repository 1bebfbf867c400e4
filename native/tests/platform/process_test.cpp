/*
 * Runs real programs to check how children are started, captured, limited and ended. run_captured
 * drives a child to its end and returns its output or the reason it was stopped, ChildProcess
 * gives the caller the handle and pipes, and start_detached lets go of the program. Many cases
 * have the shell start a background helper and print its process id: the helper is not our direct
 * child, so its death shows that the kill reached the whole group. Time limits in the checks are
 * far below the helpers' 30 s sleep, so waiting one out would fail the test.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include "support/test_files.h"
#include "support/wait_until.h"
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <optional>
#include <thread>

using namespace std::chrono_literals;
using qv::platform::SpawnOptions;

namespace {

// The script goes to the shell as one argument, so pipes, variables and background jobs work here,
// unlike in a program started directly.
qv::platform::SpawnOptions shell(std::string script) { return qv::platform::SpawnOptions{"/bin/sh", {"-c", std::move(script)}, {}, {}, {}}; }

// A process is gone once it no longer exists or only its zombie is left for init to reap.
bool process_gone(pid_t pid) {
    // A missing entry under /proc means the id is no longer in use.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    std::string line;
    std::getline(stat, line);
    // The program name stands in brackets and may itself hold spaces or brackets, so the last
    // closing one is looked for; the state letter is two places on. In "42 (sh) Z 1" the bracket
    // is at 6 and the Z at 8.
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// A killed process does not vanish at once, so this asks up to 200 times, 10 ms apart, for about 2
// s in all.
bool eventually_gone(pid_t pid) {
    for (int i = 0; i < 200; ++i) {
        if (process_gone(pid)) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

}  // namespace

TEST(RunCaptured, ArgumentsReachTheProgramVerbatim) {
    // No shell takes part: $HOME is not expanded, the quotes stay and ;ls is no second command.
    // echo only joins its arguments with spaces.
    auto run = qv::platform::run_captured(qv::platform::SpawnOptions{"echo", {"a b", "$HOME", "'q'", ";ls"}, {}, {}, {}});
    ASSERT_TRUE(run.ok()) << run.error().message();
    EXPECT_EQ(run->stdout_text, "a b $HOME 'q' ;ls\n");
    EXPECT_TRUE(run->status.success());
}

TEST(RunCaptured, SeparatesStreamsAndReportsExitCode) {
    auto run = qv::platform::run_captured(shell("echo out; echo err >&2; exit 3"));
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(run->stdout_text, "out\n");
    EXPECT_EQ(run->stderr_text, "err\n");
    EXPECT_EQ(run->status.code, 3);
    EXPECT_FALSE(run->status.success());
}

TEST(RunCaptured, StandardInputIsEmpty) {
    // cat ends only at the end of its input. If it inherited a terminal it would wait for ever,
    // and the time limit turns that into a failure.
    auto run = qv::platform::run_captured(qv::platform::SpawnOptions{"cat", {}, {}, {}, {}}, {.timeout = 5s});
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(run->stdout_text, "");
    EXPECT_TRUE(run->status.success());
}

TEST(RunCaptured, CaptureIsBoundedButTheChildIsDrained) {
    qv::platform::RunLimits limits;
    // 300000 bytes are more than a Linux pipe holds by default (64 KiB). If reading stopped at the
    // limit, the child would block in its write; its normal exit shows that the rest was read and
    // dropped.
    limits.max_stdout_bytes = 1000;
    auto run = qv::platform::run_captured(shell("head -c 300000 /dev/zero"), limits);
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(run->stdout_text.size(), 1000u);
    EXPECT_TRUE(run->stdout_truncated);
    EXPECT_FALSE(run->stderr_truncated);
    EXPECT_TRUE(run->status.success());
}

TEST(RunCaptured, ReportsTheChildsPeakMemory) {
    // dd touches its whole block buffer; true touches next to nothing.
    auto large = qv::platform::run_captured(SpawnOptions{"dd", {"if=/dev/zero", "of=/dev/null", "bs=96M", "count=1"}, {}, {}, {}});
    // The small program runs second on purpose: a peak kept over all children so far would report
    // dd's 96 MiB for it as well.
    auto small = qv::platform::run_captured(SpawnOptions{"true", {}, {}, {}, {}});
    ASSERT_TRUE(large.ok() && small.ok());
    ASSERT_TRUE(large->status.success()) << large->stderr_text;
    ASSERT_TRUE(large->peak_resident_bytes && small->peak_resident_bytes);
    EXPECT_GE(*large->peak_resident_bytes, 96u << 20);
    EXPECT_LT(*small->peak_resident_bytes + (64u << 20), *large->peak_resident_bytes);
}

TEST(RunCaptured, EnvironmentAndWorkingFolder) {
    ::setenv("QV_TEST_REMOVED", "present", 1);
    // ${NAME:-none} prints none when the variable is unset or empty, which makes the removal
    // visible in the output.
    qv::platform::SpawnOptions options = shell("echo \"$QV_TEST_SET|${QV_TEST_REMOVED:-none}\"; pwd");
    options.env = {{"QV_TEST_SET", "value with space"}};
    options.env_remove = {"QV_TEST_REMOVED"};
    options.working_dir = "/";
    auto run = qv::platform::run_captured(options);
    ::unsetenv("QV_TEST_REMOVED");
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(run->stdout_text, "value with space|none\n/\n");
}

TEST(RunCaptured, TimeOutKillsTheWholeTree) {
    const auto start = std::chrono::steady_clock::now();
    // The deadline leaves a loaded machine time to start the shell and print the helper's pid.
    auto run = qv::platform::run_captured(shell("sleep 30 & echo $!; wait"), {.timeout = 2s});
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.error().kind, qv::platform::RunError::Kind::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    // A run that is stopped still hands over the output read so far, here the helper's process id.
    const std::string& printed = run.error().partial.stdout_text;
    ASSERT_FALSE(printed.empty()) << "the shell printed no pid before the deadline";
    const pid_t helper = std::stoi(printed);
    EXPECT_TRUE(eventually_gone(helper));
}

TEST(RunCaptured, ACancelFlagEndsTheRunAndKillsTheTree) {
    std::atomic<bool> cancel{false};
    // Like the time-out above, the cancel leaves a loaded machine time to print the helper's pid.
    std::thread canceller([&] {
        std::this_thread::sleep_for(2s);
        cancel.store(true);
    });
    const auto start = std::chrono::steady_clock::now();
    // The run watches the flag while it waits, so the flag must live until the call returns. The
    // limit of 60 s is there only to show that the cancel ended the run, not the deadline.
    auto run = qv::platform::run_captured(shell("sleep 30 & echo $!; wait"), {.timeout = 60s}, &cancel);
    canceller.join();
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.error().kind, qv::platform::RunError::Kind::Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s) << "the run waited for its deadline";
    const std::string& printed = run.error().partial.stdout_text;
    ASSERT_FALSE(printed.empty()) << "the shell printed no pid before the cancel";
    EXPECT_TRUE(eventually_gone(std::stoi(printed)));
}

TEST(RunCaptured, HelpersLeftBehindDoNotHoldTheRunOpen) {
    // The tool exits at once but leaves a helper holding the output pipe.
    const auto start = std::chrono::steady_clock::now();
    auto run = qv::platform::run_captured(shell("sleep 30 & echo started"), {.timeout = 10s});
    // The helper keeps the pipe open for 30 s, so waiting for the end of output would run into the
    // time limit; the run has to finish on the tool's own exit.
    ASSERT_TRUE(run.ok()) << run.error().message();
    EXPECT_EQ(run->stdout_text, "started\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(ChildProcess, DroppingTheHandleKillsTheGroup) {
    // Declared outside the block because the handle's destructor does the killing at its end, and
    // the id is needed after that.
    pid_t helper = 0;
    {
        auto child = qv::platform::ChildProcess::spawn(shell("sleep 30 & echo $!; sleep 30"));
        ASSERT_TRUE(child.ok());
        char buffer[64] = {};
        ssize_t got = 0;
        while (got <= 0 || buffer[got - 1] != '\n') {
            // One read may bring only part of the line, so reading goes on until the newline. One
            // byte of the zeroed buffer is kept back, so the text stays terminated for stoi. If
            // the pipe closes early, the check below ends the test instead of looping.
            const ssize_t more = ::read(child->stdout_pipe().get(), buffer + got, sizeof buffer - 1 - got);
            ASSERT_GT(more, 0);
            got += more;
        }
        helper = std::stoi(buffer);
        // The shell is still in its second sleep, so what ends the group is the handle going away,
        // not the script finishing.
        EXPECT_FALSE(child->try_wait().has_value());
    }
    EXPECT_TRUE(eventually_gone(helper));
}

TEST(ChildProcess, WaitUntilStopsAtTheDeadline) {
    auto child = qv::platform::ChildProcess::spawn(qv::platform::SpawnOptions{"sleep", {"30"}, {}, {}, {}});
    ASSERT_TRUE(child.ok());
    const pid_t pid = child->pid();
    EXPECT_FALSE(child->wait_until(std::chrono::steady_clock::now() + 50ms).has_value());
    // Running into the deadline also ends the child: it goes away although the handle is still
    // alive and nothing else was called.
    EXPECT_TRUE(eventually_gone(pid));
    auto quick = qv::platform::ChildProcess::spawn(qv::platform::SpawnOptions{"true", {}, {}, {}, {}});
    ASSERT_TRUE(quick.ok());
    auto status = quick->wait_until(std::chrono::steady_clock::now() + 5s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->success());
}

TEST(ChildProcess, TerminateLetsTheChildCleanUpAndKillsOneThatWillNot) {
    // A child that tidies up on SIGTERM ends with its trap's exit code, in good time.
    auto tidy = qv::platform::ChildProcess::spawn(shell("trap 'exit 7' TERM; echo ready; while :; do sleep 0.05; done"));
    ASSERT_TRUE(tidy.ok());
    char ready[8] = {};
    // Waiting for the output makes sure the trap is set. A SIGTERM before that would kill the
    // shell outright, and there would be no exit code 7.
    ASSERT_GT(::read(tidy->stdout_pipe().get(), ready, sizeof ready), 0);
    // A shell runs its trap only after the current command has ended, hence the short sleeps in
    // the script: the answer comes within about 50 ms, far inside the 10 s allowed.
    const auto status = tidy->terminate_tree(10s);
    ASSERT_TRUE(status.code.has_value());
    EXPECT_EQ(*status.code, 7);
    // One that ignores SIGTERM is killed when the grace time is over.
    auto stubborn = qv::platform::ChildProcess::spawn(shell("trap '' TERM; echo ready; while :; do sleep 0.05; done"));
    ASSERT_TRUE(stubborn.ok());
    ASSERT_GT(::read(stubborn->stdout_pipe().get(), ready, sizeof ready), 0);
    const pid_t pid = stubborn->pid();
    const auto start = std::chrono::steady_clock::now();
    // The signal is ignored, so the whole 100 ms pass before the child is killed.
    stubborn->terminate_tree(100ms);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_TRUE(eventually_gone(pid));
}

TEST(ChildProcess, StartFailuresCarryTheSystemError) {
    auto missing = qv::platform::ChildProcess::spawn(qv::platform::SpawnOptions{"/nonexistent/tool", {}, {}, {}, {}});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ENOENT);
    // A bare name is looked up on PATH. run_captured reports the failed start as its own kind,
    // separate from a time-out or a cancel.
    auto not_on_path = qv::platform::run_captured(qv::platform::SpawnOptions{"qv-no-such-tool-anywhere", {}, {}, {}, {}});
    ASSERT_FALSE(not_on_path.ok());
    EXPECT_EQ(not_on_path.error().kind, qv::platform::RunError::Kind::SpawnFailed);

    const qv::test::TempFolder folder;
    const auto plain = folder.path() / "not-executable";
    std::ofstream(plain) << "data";
    ::chmod(plain.c_str(), 0644);
    // Without an execute bit the kernel refuses to run the file, even for root.
    auto denied = qv::platform::ChildProcess::spawn(qv::platform::SpawnOptions{plain, {}, {}, {}, {}});
    ASSERT_FALSE(denied.ok());
    EXPECT_EQ(denied.error().code, EACCES);
    EXPECT_NE(denied.error().text().find("Permission denied"), std::string::npos);
}

TEST(StartDetached, ProgramRunsOnItsOwnAndFailuresAreReported) {
    const qv::test::TempFolder folder;
    const auto marker = folder.path() / "detached-marker";
    // There is no handle to wait on, so the program proves that it ran by writing a file. The
    // quotes keep a folder name with spaces in one piece.
    auto started = qv::platform::start_detached("/bin/sh", {"-c", "echo ran > '" + marker.string() + "'"});
    ASSERT_TRUE(started.ok()) << started.error().text();
    (void)qv::test::wait_until([&] { return std::filesystem::exists(marker); });
    EXPECT_TRUE(std::filesystem::exists(marker));

    auto failed = qv::platform::start_detached("/nonexistent/program");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code, ENOENT);
}

TEST(ChildProcess, OutlivesTheThreadThatSpawnedItOnlyWhenAskedTo) {
    // The handles are kept outside the thread. If they went with it, their destructors would kill
    // both children, and the two cases could not be told apart.
    std::optional<qv::platform::ChildProcess> kept, tied;
    std::thread([&] {
        auto outliving = qv::platform::ChildProcess::spawn({.program = "sleep", .args = {"30"}, .outlive_spawning_thread = true});
        auto plain = qv::platform::ChildProcess::spawn({.program = "sleep", .args = {"30"}});
        // A failure here leaves only the thread's function, so the handles stay empty and the
        // check after the join stops the test.
        ASSERT_TRUE(outliving.ok() && plain.ok());
        kept.emplace(std::move(outliving).value());
        tied.emplace(std::move(plain).value());
    }).join();
    ASSERT_TRUE(kept && tied);
    ASSERT_TRUE(qv::test::wait_until([&] { return tied->try_wait().has_value(); }))
        << "a child dies with the thread that spawned it";
    // Asking again after the child has been reaped gives the same status, so the signal can still
    // be read here.
    EXPECT_EQ(tied->try_wait()->signal, SIGKILL);
    // Checked only after the other child has died, when the end of the thread has had its effect.
    EXPECT_FALSE(kept->try_wait()) << "the one asked to outlive it still runs";
    // Ends the child that is still sleeping; the returned status shows that this call killed it,
    // and not the thread's end.
    EXPECT_EQ(kept->kill_tree().signal, SIGKILL);
}
