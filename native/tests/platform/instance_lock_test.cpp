/*
 * Checks how the per-user data folder is chosen and how the lock file below it lets one holder in
 * at a time. The environment variables pick the root, the lock is taken in a subfolder of it, and
 * the returned object holds the lock until it is destroyed. Failures are told apart by kind: no
 * usable root, a path that cannot be prepared, or another holder. The message texts are compared
 * in full, so a change of wording has to be made here too.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/env_guard.h"
#include "platform/user_dirs.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using qv::test::fresh_test_dir;
using Kind = qv::platform::InstanceLockError::Kind;

TEST(PerUserRoot, FallsBackFromLocalAppDataToXdgThenHome) {
    // nullptr leaves a variable unset and "" sets it to nothing; both are passed over. So is a
    // relative XDG_DATA_HOME: the third case skips "relative" and gets /home/u/.local/share from
    // HOME.
    struct Case {
        const char* local;
        const char* xdg;
        const char* home;
        const char* expected;  // nullptr: unavailable
    } cases[] = {
        {"/la", "/xdg", "/home/u", "/la"},
        {"", "/xdg", "/home/u", "/xdg"},
        {nullptr, "relative", "/home/u", "/home/u/.local/share"},
        {"", "", "", nullptr},
        {nullptr, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        EnvGuard env;
        // Each of the three variables is either set or unset in each pass, so no case picks up a
        // value from the caller's environment or from the case before.
        c.local ? env.set("LOCALAPPDATA", c.local) : env.unset("LOCALAPPDATA");
        c.xdg ? env.set("XDG_DATA_HOME", c.xdg) : env.unset("XDG_DATA_HOME");
        c.home ? env.set("HOME", c.home) : env.unset("HOME");
        auto root = qv::platform::local_app_data_root();
        if (c.expected) {
            ASSERT_TRUE(root.ok()) << c.expected;
            EXPECT_EQ(*root, fs::path(c.expected));
        } else {
            ASSERT_FALSE(root.ok());
            EXPECT_EQ(root.error().text(), "LOCALAPPDATA is unavailable for the current user");
            EXPECT_EQ(root.error().code, ENOENT);
        }
    }
    EnvGuard env;
    env.set("LOCALAPPDATA", "/la");
    EXPECT_EQ(*qv::platform::local_app_data_dir("QuellmarVorn"), fs::path("/la/QuellmarVorn"));
}

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    const auto root = fresh_test_dir("qv-lock-root");
    EnvGuard env;
    env.set("LOCALAPPDATA", root.string());
    const auto lock_path = root / "Quellmar Vorn" / "native-instance.lock";
    {
        // The inner block bounds the life of the first lock; the attempt after the block succeeds
        // only because this object is gone by then.
        auto first = qv::platform::acquire_instance_lock();
        ASSERT_TRUE(first.ok()) << first.error().display();
        EXPECT_EQ(first->path(), lock_path);
        struct stat info {};
        ASSERT_EQ(::stat(lock_path.parent_path().c_str(), &info), 0);
        // The folder did not exist before: taking the lock made it, open to its owner only.
        EXPECT_EQ(info.st_mode & 0777, 0700u);

        // The refusal also holds within one process. POSIX fcntl record locks would not give that,
        // since they belong to the process and a second request from it is granted.
        auto second = qv::platform::acquire_instance_lock();
        ASSERT_FALSE(second.ok());
        EXPECT_EQ(second.error().kind, Kind::AlreadyRunning);
    }
    std::ofstream(lock_path, std::ios::app);  // a leftover file is simply reused
    auto again = qv::platform::acquire_instance_lock();
    ASSERT_TRUE(again.ok());
    // Nothing is written into the lock file; holding it is what counts, not its content or its
    // presence.
    EXPECT_EQ(fs::file_size(lock_path), 0u);
}

TEST(InstanceLock, MissingRootAndSetupFailures) {
    EnvGuard env;
    // LOCALAPPDATA is set but empty here, which counts the same as unset.
    env.set("LOCALAPPDATA", "").unset("XDG_DATA_HOME").unset("HOME");
    auto missing = qv::platform::acquire_instance_lock();
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, Kind::MissingLocalAppData);
    EXPECT_EQ(missing.error().display(), "no per-user folder for the current user: LOCALAPPDATA, XDG_DATA_HOME and HOME are all unset");
    EXPECT_EQ(missing.error().debug(), "MissingLocalAppData");

    // A file where the folder should be.
    const auto root = fresh_test_dir("qv-lock-blocked");
    // A regular file now has the folder's name, so preparing the path below it fails with ENOTDIR,
    // number 20 on Linux.
    std::ofstream(root / "Quellmar Vorn") << "x";
    const auto lock_path = root / "Quellmar Vorn" / "native-instance.lock";
    auto blocked = qv::platform::acquire_instance_lock_at(lock_path);
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error().kind, Kind::Setup);
    EXPECT_EQ(blocked.error().display(), "unable to prepare per-user instance lock at " + lock_path.string() +
                                             ": Not a directory (os error 20)");
    // The debug form is a second fixed layout: it quotes the path and the system text and nests
    // the cause, while the display form is a plain sentence.
    EXPECT_EQ(blocked.error().debug(), "Setup { path: \"" + lock_path.string() +
                                           "\", source: Os { code: 20, message: \"Not a directory\" } }");

    // A bare file name has an empty parent path, so there is no folder to prepare; the error has
    // its own text instead of a system one.
    auto no_parent = qv::platform::acquire_instance_lock_at("native-instance.lock");
    ASSERT_FALSE(no_parent.ok());
    EXPECT_EQ(no_parent.error().source.text(), "lock path has no parent");

    // This kind's message uses neither path nor cause, so both can be left empty.
    EXPECT_EQ((qv::platform::InstanceLockError{Kind::AlreadyRunning, {}, {}}).display(),
              "another Quellmar Vorn process already holds the per-user cache lock");
}
