/*
 * Runs apply_update as a whole on a downloaded new build and an installed old build, then checks
 * the files left on disk, the programs started and the error returned. The step reaches its
 * surroundings through an ApplyUpdateSystem whose functions the fixture replaces: copies are real
 * unless a hook forces an error, starts are only recorded, and sleeping moves a fake clock. The
 * path through the step is backup, replacement with retries, verification and start, and a failure
 * after the backup leads to a restore from it. Hooks and failure counts must be set before run(),
 * and the recorded values add up over repeated runs in one test.
 */
#include "updater/apply_update.h"

#include <gtest/gtest.h>

#include <fstream>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <sstream>

#include "platform/file_copy.h"
#include "support/program_image.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using qv::test::read_file;
using namespace std::chrono_literals;
using qv::platform::IoError;
using qv::updater::UpdateErrorKind;

namespace {

// The temporary stream is closed at the end of the statement, so the content can be read back at
// once. An existing file is truncated and keeps its mode.
void write_file(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

void write_program(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    write_file(path, content);
    fs::permissions(path, fs::perms(0755));
}

// A new version, an installed program and a fake clock that only the retry pauses move.
class ApplyUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        dir = qv::test::fresh_test_dir("apply-update");
        // Both are programs named as installed, so only the own-path rule tells them apart.
        self = dir / "download" / "quellmar-vorn";
        target = dir / "install" / "quellmar-vorn";
        write_program(self, new_build);
        write_program(target, old_build);

        // The step learns its own path from here. It gets the downloaded build, not the test
        // runner, so that file is both the source of the copy and the one path that must never be
        // the target.
        system.current_executable = [this]() -> qv::base::Result<fs::path, qv::platform::IoError> { return self; };
        system.copy_file = [this](const fs::path& from, const fs::path& to) -> qv::base::Status<qv::platform::IoError> {
            // Counted before the hook is asked, so forced failures count as well. A test that
            // expects zero copies therefore proves that none was even attempted.
            ++copies;
            // Calling an empty std::function throws, so tests without a hook skip it. A hook that
            // returns nullopt lets the real copy go ahead.
            if (copy_hook) {
                if (auto forced = copy_hook(from, to)) return qv::base::err(*forced);
            }
            return qv::platform::copy_file_over(from, to);
        };
        system.start_program = [this](const fs::path& program) -> qv::base::Status<qv::platform::IoError> {
            // Records the file's content, not its path. Both builds are started from the same
            // target path, so only the bytes present at that moment tell which one it was.
            started.push_back(read_file(program));
            // Counts down per start: 1 makes the new version fail and the restored one succeed, 2
            // makes both fail.
            if (start_failures > 0) {
                --start_failures;
                return qv::base::err(qv::platform::IoError::from_errno(ENOEXEC));
            }
            return qv::base::ok_unit();
        };
        system.now = [this] { return clock; };
        system.sleep = [this](std::chrono::milliseconds pause) {
            pauses.push_back(pause);
            clock += pause;
        };
    }

    qv::base::Status<qv::updater::UpdateError> run(std::vector<std::string> args) {
        return qv::updater::apply_update(args, system);
    }
    qv::base::Status<qv::updater::UpdateError> run() { return run({"--quellmar-apply-update-to", target.string()}); }

    fs::path dir, self, target;
    // Images of this program that tell one version from the other.
    const std::string old_build = qv::test::program_image("old version");
    const std::string new_build = qv::test::program_image("new version");
    qv::updater::ApplyUpdateSystem system;
    std::function<std::optional<qv::platform::IoError>(const fs::path&, const fs::path&)> copy_hook;
    // Starts at the zero instant, so subtracting a default MonotonicInstant gives the time slept
    // so far.
    qv::platform::MonotonicInstant clock{};
    std::vector<std::chrono::milliseconds> pauses;
    std::vector<std::string> started;
    int copies = 0;
    int start_failures = 0;
};

}  // namespace

TEST_F(ApplyUpdate, ReplacesBacksUpVerifiesAndStarts) {
    // A backup left by an earlier update must not stop this one; it is overwritten with the build
    // being replaced.
    write_file(fs::path(target.string() + ".previous.exe"), "an older backup");
    ASSERT_TRUE(run().ok());
    EXPECT_EQ(read_file(target), new_build);
    EXPECT_EQ(read_file(target.string() + ".previous.exe"), old_build);
    EXPECT_EQ(started, std::vector<std::string>{new_build});
    // The first attempt comes before any pause, so a target that is free costs no waiting.
    EXPECT_TRUE(pauses.empty());
}

TEST_F(ApplyUpdate, ArgumentsAndTargetsThatAreRefused) {
    fs::create_directories(dir / "folder" / "quellmar-vorn");
    fs::create_directories(dir / "linked");
    fs::create_symlink(target, dir / "linked" / "quellmar-vorn");
    const std::string option = "--quellmar-apply-update-to";
    // The first three rows are wrong as arguments: no path, one too many, a relative path. The
    // next three name a folder, a link and a missing file. The last two name the running program
    // itself, once with a doubled slash that a plain text comparison would miss.
    const std::vector<std::vector<std::string>> refused = {
        {option},
        {option, target.string(), "extra"},
        {option, "quellmar-vorn"},
        {option, (dir / "folder" / "quellmar-vorn").string()},
        {option, (dir / "linked" / "quellmar-vorn").string()},
        {option, (dir / "missing" / "quellmar-vorn").string()},
        {option, self.string()},
        {option, (dir / "download//quellmar-vorn").string()},
    };
    for (const auto& args : refused) {
        auto result = run(args);
        ASSERT_FALSE(result.ok()) << args.back();
        EXPECT_EQ(result.error().display(), "Invalid update arguments") << args.back();
    }
    EXPECT_EQ(read_file(target), old_build);
    EXPECT_TRUE(started.empty());
}

TEST_F(ApplyUpdate, OnlyAnInstalledCopyOfTheProgramIsReplaced) {
    write_file(dir / "notes.txt", "a text file");
    write_program(dir / "scripts" / "notes.txt", "an executable text file");
    write_program(dir / "tools" / "other-program", "another program");
    fs::create_directories(dir / "plain");
    // A new file gets no execute permission from the stream, so this one has the right name and
    // fails on its mode alone.
    write_file(dir / "plain" / "quellmar-vorn", "not executable");
    for (const fs::path& refused : {dir / "notes.txt", dir / "scripts" / "notes.txt", dir / "tools" / "other-program",
                                    fs::path(dir / "plain" / "quellmar-vorn")}) {
        const std::string before = read_file(refused);
        auto result = run({"--quellmar-apply-update-to", refused.string()});
        ASSERT_FALSE(result.ok()) << refused;
        EXPECT_EQ(result.error().display(), "Invalid update arguments") << refused;
        EXPECT_EQ(read_file(refused), before) << refused;
        EXPECT_FALSE(fs::exists(refused.string() + ".previous.exe")) << refused;
    }
    // Not even the backup copy was tried, so the refusal comes before the step writes anything.
    EXPECT_EQ(copies, 0);
    EXPECT_TRUE(started.empty());
}

TEST_F(ApplyUpdate, AFileOnlyNamedLikeTheProgramIsNotReplaced) {
    // Named as installed and executable, but a script, another program, or an image of another
    // machine's kind: none is this program's, whatever its name.
    const std::string image = qv::test::program_image("elsewhere");
    std::string other_machine = image;
    // Offset 18 lies in the machine field of an ELF header. Flipping one bit there names another
    // machine and leaves every other byte as it was.
    other_machine[18] = static_cast<char>(other_machine[18] ^ 0x40);
    // Each row lacks something different: the script carries the marker but is no ELF image,
    // /bin/sleep is a real image without the marker, and the last one ends right after the four
    // magic bytes, so header fields must not be read before the length is checked. Its literal is
    // split in two because E is a hex digit and would otherwise join the \x7f escape.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"script", "#!/bin/sh\necho " + std::string(qv::updater::program_marker()) + "\n"},
        {"another program", read_file("/bin/sleep")},
        {"another machine's image", other_machine},
        {"too short for a header", "\x7f" "ELF"},
    };
    for (const auto& c : cases) {
        write_program(target, c.bytes);
        auto result = run();
        ASSERT_FALSE(result.ok()) << c.name;
        // These files pass the checks on name, type and mode, so the error is a different one from
        // "Invalid update arguments": here the content decides.
        EXPECT_EQ(result.error().display(), "The update target is not an installed copy of Quellmar Vorn") << c.name;
        EXPECT_EQ(read_file(target), c.bytes) << c.name;
        EXPECT_FALSE(fs::exists(target.string() + ".previous.exe")) << c.name;
    }
    EXPECT_EQ(copies, 0);
    EXPECT_TRUE(started.empty());
}

TEST_F(ApplyUpdate, NoFileOfTheStepIsOpenedThroughALink) {
    // A backup name planted as a link to a file outside the install folder.
    const fs::path outside = dir / "outside.txt";
    write_file(outside, "someone else's file");
    const fs::path backup = target.string() + ".previous.exe";
    // If the backup copy followed this link, it would overwrite the outside file with the old
    // build.
    fs::create_symlink(outside, backup);
    auto result = run();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().display(),
              "Cannot create the pre-update backup copy: Too many levels of symbolic links (os error 40)");
    EXPECT_EQ(read_file(outside), "someone else's file");
    EXPECT_EQ(read_file(target), old_build);
    EXPECT_TRUE(started.empty());
    // Nor is the restore's source: a backup swapped for a link after it was made is not read.
    fs::remove(backup);
    // The restore runs only after a later stage fails, so the start of the new version is made to
    // fail.
    start_failures = 1;
    copy_hook = [&](const fs::path& from, const fs::path& to) -> std::optional<qv::platform::IoError> {
        // This copy comes after the backup was made and before the restore reads it, which makes
        // it the moment to swap the backup for a link. Returning nullopt then lets the replacement
        // succeed, the start fails, and the restore meets the link.
        if (from == self && to == target) {
            fs::remove(backup);
            fs::create_symlink(outside, backup);
        }
        return std::nullopt;
    };
    result = run();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, qv::updater::UpdateErrorKind::RollbackFailed);
    EXPECT_NE(result.error().display().find("Too many levels of symbolic links"), std::string::npos) << result.error().display();
    EXPECT_EQ(read_file(outside), "someone else's file");
}

TEST_F(ApplyUpdate, OwnFileUnderAnotherPathIsRefusedAtOnce) {
    fs::create_directories(dir / "hard");
    // A hard link is a second name for the same file, and no cleaning up of the path reveals that.
    // Only comparing the identity of the files does.
    fs::create_hard_link(self, dir / "hard" / "quellmar-vorn");
    for (const fs::path& own : {dir / "download" / ".." / "download" / "quellmar-vorn",
                                dir / "install" / ".." / "download" / "." / "quellmar-vorn",
                                dir / "hard" / "quellmar-vorn"}) {
        auto result = run({"--quellmar-apply-update-to", own.string()});
        ASSERT_FALSE(result.ok()) << own;
        EXPECT_EQ(result.error().display(), "Invalid update arguments") << own;
    }
    EXPECT_EQ(copies, 0);
    // A refusal here must not pass through the retry loop, which would show up as recorded pauses.
    EXPECT_TRUE(pauses.empty());
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(read_file(self), new_build);
    EXPECT_FALSE(fs::exists(dir / "download" / "quellmar-vorn.previous.exe"));
}

TEST_F(ApplyUpdate, WaitsForTheOldProgramToLetGo) {
    // The old program holds its file for 10 seconds.
    copy_hook = [this](const fs::path&, const fs::path& to) -> std::optional<qv::platform::IoError> {
        // The hook refuses only copies onto the target, so the backup succeeds. With a pause of
        // 250 ms, the attempts at 0 to 9.75 s fail and the one at exactly 10 s passes, because the
        // comparison is strict: 40 pauses in all.
        if (to == target && clock < qv::platform::MonotonicInstant{} + 10s) return qv::platform::IoError::from_errno(ETXTBSY);
        return std::nullopt;
    };
    ASSERT_TRUE(run().ok());
    EXPECT_EQ(pauses.size(), 40u);
    for (auto pause : pauses) EXPECT_EQ(pause, 250ms);
    EXPECT_EQ(read_file(target), new_build);
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(ApplyUpdate, GivesUpAfterThirtySecondsAndRestores) {
    copy_hook = [this](const fs::path& from, const fs::path& to) -> std::optional<qv::platform::IoError> {
        // Limited to the copy from the new build, so a restore from the backup to the same target
        // would not be refused.
        if (from == self && to == target) return qv::platform::IoError::from_errno(ETXTBSY);
        return std::nullopt;
    };
    auto result = run();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().display(), "Could not replace the old program in time: Text file busy (os error 26)");
    // Attempts at 0, 0.25, ... 30.0 s: the last one comes once 30 whole seconds have passed.
    EXPECT_EQ(pauses.size(), 120u);
    // 120 pauses of 250 ms make exactly 30 s, with 121 attempts around them.
    EXPECT_EQ(clock - qv::platform::MonotonicInstant{}, 30s);
    EXPECT_EQ(read_file(target), old_build);
    EXPECT_TRUE(started.empty());
}

TEST_F(ApplyUpdate, OldProgramThatNeverExitsLeavesItsFileUntouched) {
    // The real copy against a program that really runs from the target: every attempt is refused
    // at open, so nothing was changed and nothing needs restoring.
    write_program(target, read_file("/bin/sleep") + std::string(qv::updater::program_marker()));
    // The target is now /bin/sleep with the marker appended. Bytes after the end of an ELF image
    // do not keep it from running, so it passes as an installed copy and can also be executed.
    const std::string installed = read_file(target);
    const pid_t old_program = ::fork();
    ASSERT_GE(old_program, 0);
    // The child does nothing but exec. If that fails, _exit ends it without running the rest of
    // the test or the exit handlers inherited from the parent. Its 60 seconds are real time, while
    // the retries in run() use the fake clock and finish long before.
    if (old_program == 0) {
        ::execl(target.c_str(), "quellmar-vorn", "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Wait until the child runs the target (exec done), so writing to it is refused.
    for (int i = 0; i < 200 && fs::read_symlink("/proc/" + std::to_string(old_program) + "/exe") != target; ++i)
        ::usleep(10'000);
    // The wait above gives up after 200 polls of 10 ms, about two seconds. No hook is set, so the
    // refusals come from the kernel. The child is killed and reaped before the assertions, because
    // a failing ASSERT returns at once and would leave it running.
    auto result = run();
    ::kill(old_program, SIGKILL);
    ::waitpid(old_program, nullptr, 0);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().display(), "Could not replace the old program in time: Text file busy (os error 26)");
    EXPECT_EQ(read_file(target), installed);
    // A running program can still be read, so the backup succeeds although each write to the
    // target is refused.
    EXPECT_EQ(read_file(target.string() + ".previous.exe"), installed);
    EXPECT_TRUE(started.empty());
}

TEST_F(ApplyUpdate, TimeOutWithAFailedRestoreNamesBothCauses) {
    // A copy that truncated the target and then failed has damaged it; the restore is refused too.
    copy_hook = [this](const fs::path& from, const fs::path& to) -> std::optional<qv::platform::IoError> {
        // Every attempt leaves a shortened file and reports busy, so the retries run out with a
        // target that no longer matches the backup and has to be restored.
        if (from == self) {
            write_file(to, "new ver");
            return qv::platform::IoError::from_errno(ETXTBSY);
        }
        // The backup is the source only when restoring, so this refuses the restore and leaves the
        // earlier backup copy alone. The restore error appears in the text below with the same
        // wording as a failed backup.
        if (from == fs::path(target.string() + ".previous.exe")) return qv::platform::IoError::from_errno(EACCES);
        return std::nullopt;
    };
    auto result = run();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().display(),
              "The update failed and the previous version could not be restored automatically: replacement timed out: "
              "Text file busy (os error 26); rollback failed: Cannot create the pre-update backup copy: Permission "
              "denied (os error 13)");
}

TEST_F(ApplyUpdate, CorruptCopyIsRolledBack) {
    // The copy reports success but leaves damaged bytes behind.
    system.copy_file = [this](const fs::path& from, const fs::path& to) -> qv::base::Status<qv::platform::IoError> {
        // copy_hook can force an error but cannot fake a success, so the whole copy function is
        // replaced. Only the copy from the new build is damaged; backup and restore stay real.
        if (from == self) {
            write_file(to, "new versio?");
            return qv::base::ok_unit();
        }
        return qv::platform::copy_file_over(from, to);
    };
    auto result = run();
    ASSERT_FALSE(result.ok());
    // The restore worked, so the original cause is reported. A restore that failed would give
    // RollbackFailed instead, as in the link test above.
    EXPECT_EQ(result.error().kind, qv::updater::UpdateErrorKind::VerificationFailed);
    EXPECT_EQ(read_file(target), old_build);
    EXPECT_TRUE(started.empty());
}

TEST_F(ApplyUpdate, BackupFailureLeavesTheTargetAlone) {
    copy_hook = [this](const fs::path&, const fs::path& to) -> std::optional<qv::platform::IoError> {
        // Fails the first copy of the step. Without a backup there is no way back, so the
        // replacement must not begin.
        if (to == fs::path(target.string() + ".previous.exe")) return qv::platform::IoError::from_errno(ENOSPC);
        return std::nullopt;
    };
    auto result = run();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().display(),
              "Cannot create the pre-update backup copy: No space left on device (os error 28)");
    EXPECT_EQ(read_file(target), old_build);
}

TEST_F(ApplyUpdate, NewVersionThatWillNotStartIsReplacedByThePreviousOne) {
    start_failures = 1;
    auto result = run();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().display(), "Cannot start the update file: Exec format error (os error 8)");
    EXPECT_EQ(read_file(target), old_build);
    // The same path is started twice: first with the new build, then with the old one after the
    // restore. The result is still the launch error of the new version, even though the old one
    // started.
    EXPECT_EQ(started, (std::vector<std::string>{new_build, old_build}));

    // Now the relaunch of the restored version fails too, and the error has to name both launches,
    // new version first.
    start_failures = 2;
    started.clear();
    write_file(target, old_build);
    result = run();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().display(),
              "The update failed and the previous version could not be restored automatically: new version launch "
              "failed: Exec format error (os error 8); previous version relaunch failed: Exec format error (os error 8)");
}

TEST_F(ApplyUpdate, OwnPathUnknownIsAWriteFailure) {
    // Without its own path the step has no source to copy from and cannot rule out that the target
    // is itself. This is reported as a write failure, not as invalid arguments, since the
    // arguments are fine.
    system.current_executable = []() -> qv::base::Result<fs::path, qv::platform::IoError> { return qv::base::err(qv::platform::IoError::from_errno(ENOENT)); };
    auto result = run();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, qv::updater::UpdateErrorKind::WriteFailed);
}
