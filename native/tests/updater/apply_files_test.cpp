/*
 * Checks the parts of the update step separately, without replacing a program: the texts an
 * UpdateError displays, the name rules, the checks on program and target files, the backup name
 * and the file digest. The file checks run against real files, links, folders and a FIFO built in
 * a test folder. One table gives the expected answer of both validators for each path, which shows
 * how much stricter the target rule is than the program rule.
 */
#include "updater/apply_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "support/program_image.h"
#include "support/test_files.h"
#include "updater/update_error.h"

namespace fs = std::filesystem;
using qv::updater::UpdateError;
using qv::updater::UpdateErrorKind;

TEST(UpdateError, DisplayTexts) {
    // The expected texts below contain Linux's number and wording for this error (26, "Text file
    // busy"), so they hold on that platform only.
    const qv::platform::IoError busy = qv::platform::IoError::from_errno(ETXTBSY);
    // The last two rows wrap two causes in one text: first what went wrong with the update, then
    // why the way back failed. relaunch_failed_error takes two errors of the same type, new
    // version first, so swapped arguments would compile and only the text would show it.
    struct Case {
        qv::updater::UpdateError error;
        const char* text;
    } cases[] = {
        {qv::updater::UpdateError::simple(qv::updater::UpdateErrorKind::InvalidArguments), "Invalid update arguments"},
        {qv::updater::UpdateError::with_status(qv::updater::UpdateErrorKind::AccessRefused, 403), "The update service refused access (HTTP 403)"},
        {qv::updater::UpdateError::with_status(qv::updater::UpdateErrorKind::HttpStatus, 500), "The update service returned HTTP 500"},
        {qv::updater::UpdateError::with_io(qv::updater::UpdateErrorKind::ReplaceTimeout, busy),
         "Could not replace the old program in time: Text file busy (os error 26)"},
        {qv::updater::verification_rollback_error(qv::updater::UpdateError::simple(qv::updater::UpdateErrorKind::VerificationFailed)),
         "The update failed and the previous version could not be restored automatically: replacement verification "
         "failed; rollback failed: The files failed verification after the update"},
        {qv::updater::relaunch_failed_error(busy, qv::platform::IoError::from_errno(ENOENT)),
         "The update failed and the previous version could not be restored automatically: new version launch failed: "
         "Text file busy (os error 26); previous version relaunch failed: No such file or directory (os error 2)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.display(), c.text);
}

// Letter case is ignored and only the last extension counts: "a.b.Exe" passes, "App.exe.bak" does
// not. A bare ".exe" is refused because nothing stands before the dot.
TEST(UpdateTarget, ExeExtensionRule) {
    struct Case {
        const char* name;
        bool accepted;
    } cases[] = {{"App.exe", true}, {"APP.EXE", true}, {"a.b.Exe", true}, {".exe", false},
                 {"App", false},    {"App.exe.bak", false}, {"App.exee", false}, {"..", false}};
    for (const auto& c : cases) EXPECT_EQ(qv::updater::has_exe_extension(c.name), c.accepted) << c.name;
}

namespace {

// The mode is set after the file is written, so the umask cannot change it. The content is a
// single byte, enough for the checks that look at type, name and mode.
void write_program(const fs::path& path, fs::perms perms = fs::perms(0755)) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
    fs::permissions(path, perms);
}

}  // namespace

TEST(UpdateTarget, OnlyAnInstalledCopyOfTheProgram) {
    const auto dir = qv::test::fresh_test_dir("update-target");
    write_program(dir / "bin" / "quellmar-vorn");
    // Rewriting the file keeps its 0755 mode and replaces the placeholder byte with a program
    // image. The other files keep their single byte, and "tool" still counts as a program, so
    // validate_program_file does not ask for an image.
    std::ofstream(dir / "bin" / "quellmar-vorn", std::ios::binary) << qv::test::program_image("installed");
    write_program(dir / "tool");
    write_program(dir / "notes.txt", fs::perms(0644));
    write_program(dir / "executable-notes.txt");
    write_program(dir / "plain" / "quellmar-vorn", fs::perms(0644));
    write_program(dir / "renamed" / "quellmar-vorn-old");
    fs::create_directories(dir / "folder" / "quellmar-vorn");
    fs::create_directories(dir / "link");
    fs::create_symlink(dir / "bin" / "quellmar-vorn", dir / "link" / "quellmar-vorn");
    fs::create_directories(dir / "fifo");
    // Opening a FIFO for reading normally blocks until a writer appears, so a validator that
    // opened this path before checking its type could hang the test.
    ASSERT_EQ(::mkfifo((dir / "fifo" / "quellmar-vorn").c_str(), 0755), 0);

    struct Case {
        fs::path path;
        bool program;  // may be the running new version
        bool target;   // may be replaced
    } cases[] = {
        {dir / "bin" / "quellmar-vorn", true, true},
        {dir / "tool", true, false},
        {dir / "renamed" / "quellmar-vorn-old", true, false},
        {dir / "executable-notes.txt", true, false},
        {dir / "notes.txt", false, false},
        {dir / "plain" / "quellmar-vorn", false, false},
        {fs::path("bin/quellmar-vorn"), false, false},
        {dir / "missing" / "quellmar-vorn", false, false},
        {dir / "folder" / "quellmar-vorn", false, false},
        {dir / "link" / "quellmar-vorn", false, false},
        {dir / "fifo" / "quellmar-vorn", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qv::updater::validate_program_file(c.path).ok(), c.program) << c.path;
        auto target = qv::updater::validate_update_target(c.path);
        EXPECT_EQ(target.ok(), c.target) << c.path;
        if (!target.ok()) {
            // Wrong name, wrong type, missing execute permission and a missing file all give the
            // same error kind.
            EXPECT_EQ(target.error().kind, qv::updater::UpdateErrorKind::InvalidArguments) << c.path;
        }
    }
    // The suffix is appended to the whole file name and replaces no extension.
    EXPECT_EQ(qv::updater::backup_path_for("/opt/qv/quellmar-vorn"), fs::path("/opt/qv/quellmar-vorn.previous.exe"));
}

TEST(FileDigest, MatchesKnownValueAndReportsMissingFiles) {
    const qv::test::TempFolder folder;
    const auto path = folder.path() / "abc";
    std::ofstream(path, std::ios::binary) << "abc";
    auto digest = qv::updater::sha256_file(path);
    ASSERT_TRUE(digest.ok());
    // The SHA-256 of "abc" starts with ba and ends with ad, so checking the first and the last of
    // the 32 bytes also fixes their order.
    EXPECT_EQ((*digest)[0], 0xba);
    EXPECT_EQ((*digest)[31], 0xad);
    auto missing = qv::updater::sha256_file(path.string() + "-missing");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().display(), "Cannot write the update file: No such file or directory (os error 2)");
}
