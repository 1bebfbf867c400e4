/*
 * Checks on the real file system that private folders and files are open to their owner only, that
 * the process gets the same folder on a second request, and that files created with one prefix and
 * suffix get distinct names. A base folder that does not exist has to come back as an error.
 */
#include "platform/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

namespace {

// Uses lstat, so a symbolic link would show its own mode and fail the folder check instead of
// passing for its target.
mode_t mode_of(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

}  // namespace

TEST(PrivateTempDir, IsAPrivateFolderReusedByTheProcess) {
    auto dir = qv::platform::private_temp_dir();
    ASSERT_TRUE(dir.ok()) << dir.error();
    const mode_t mode = mode_of(*dir);
    EXPECT_TRUE(S_ISDIR(mode));
    EXPECT_EQ(mode & 0777, 0700u);
    EXPECT_NE(dir->filename().string(), "quellmar-vorn-");  // carries a random part
    auto again = qv::platform::private_temp_dir();
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, *dir);
}

TEST(PrivateTempDir, PrivateFilesAreNewOwnerOnlyAndUnique) {
    auto dir = qv::platform::make_private_dir(::testing::TempDir(), "qv-test-");
    ASSERT_TRUE(dir.ok()) << dir.error();
    std::set<std::filesystem::path> names;
    for (int i = 0; i < 5; ++i) {
        auto file = qv::platform::create_private_file(*dir, "script-", ".tcl");
        ASSERT_TRUE(file.ok()) << file.error();
        EXPECT_TRUE(file->fd.valid());
        EXPECT_EQ(mode_of(file->path) & 0777, 0600u);
        const auto name = file->path.filename().string();
        EXPECT_TRUE(name.starts_with("script-") && name.ends_with(".tcl")) << name;
        // The set drops duplicates, so five entries at the end mean five different paths.
        names.insert(file->path);
    }
    EXPECT_EQ(names.size(), 5u);
    std::filesystem::remove_all(*dir);
}

TEST(PrivateTempDir, MissingBaseIsAnError) {
    auto dir = qv::platform::make_private_dir("/nonexistent-qv-base", "x-");
    ASSERT_FALSE(dir.ok());
    EXPECT_NE(dir.error().find("/nonexistent-qv-base"), std::string::npos);
    auto file = qv::platform::create_private_file("/nonexistent-qv-base", "x-", ".txt");
    EXPECT_FALSE(file.ok());
}
