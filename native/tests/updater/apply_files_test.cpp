#include "updater/apply_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "updater/update_error.h"

namespace fs = std::filesystem;
using qv::updater::UpdateError;
using qv::updater::UpdateErrorKind;

TEST(UpdateError, DisplayTexts) {
    const qv::platform::IoError busy = qv::platform::IoError::from_errno(ETXTBSY);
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

TEST(UpdateTarget, ExeExtensionRule) {
    struct Case {
        const char* name;
        bool accepted;
    } cases[] = {{"App.exe", true}, {"APP.EXE", true}, {"a.b.Exe", true}, {".exe", false},
                 {"App", false},    {"App.exe.bak", false}, {"App.exee", false}, {"..", false}};
    for (const auto& c : cases) EXPECT_EQ(qv::updater::has_exe_extension(c.name), c.accepted) << c.name;
}

TEST(UpdateTarget, OnlyAbsoluteExistingPlainFiles) {
    const auto dir = fs::path(::testing::TempDir()) / "qv-target-rules";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "program") << "x";
    fs::create_symlink(dir / "program", dir / "link");
    EXPECT_TRUE(qv::updater::validate_update_target(dir / "program").ok());
    for (const fs::path& bad : {fs::path("program"), dir / "missing", dir, dir / "link"}) {
        auto result = qv::updater::validate_update_target(bad);
        ASSERT_FALSE(result.ok()) << bad;
        EXPECT_EQ(result.error().kind, qv::updater::UpdateErrorKind::InvalidArguments);
    }
    EXPECT_EQ(qv::updater::backup_path_for("/opt/qv/quellmar-vorn"), fs::path("/opt/qv/quellmar-vorn.previous.exe"));
}

TEST(FileDigest, MatchesKnownValueAndReportsMissingFiles) {
    const auto path = fs::path(::testing::TempDir()) / "qv-digest-abc";
    std::ofstream(path, std::ios::binary) << "abc";
    auto digest = qv::updater::sha256_file(path);
    ASSERT_TRUE(digest.ok());
    EXPECT_EQ((*digest)[0], 0xba);
    EXPECT_EQ((*digest)[31], 0xad);
    auto missing = qv::updater::sha256_file(path.string() + "-missing");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().display(), "Cannot write the update file: No such file or directory (os error 2)");
}
