/*
 * Checks copying over an existing file: content and permission bits come from the source, and
 * failures carry the system's error code. The busy case runs a private copy of a real program, so
 * that the kernel itself refuses the write.
 */
#include "platform/file_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "platform/process.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using qv::test::read_file;

TEST(CopyFileOver, ReplacesContentAndKeepsPermissionBits) {
    const qv::test::TempFolder folder;
    const auto& dir = folder.path();
    const auto from = dir / "from";
    const auto to = dir / "to";
    std::ofstream(from, std::ios::binary) << std::string(200000, 'n');
    // The old target is longer than the source, so 100000 old bytes would stay at the end if the
    // copy did not cut the file to its new length.
    std::ofstream(to, std::ios::binary) << std::string(300000, 'o');
    ::chmod(from.c_str(), 0750);
    ASSERT_TRUE(qv::platform::copy_file_over(from, to).ok());
    EXPECT_EQ(read_file(to), std::string(200000, 'n'));
    struct stat info {};
    ::stat(to.c_str(), &info);
    // The mask drops the file type, which st_mode holds beside the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0750u);

    auto missing = qv::platform::copy_file_over(dir / "missing", to);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ENOENT);
}

TEST(CopyFileOver, RunningProgramIsBusy) {
    const qv::test::TempFolder folder;
    const auto program = folder.path() / "busy-sleep";
    fs::copy_file("/bin/sleep", program, fs::copy_options::overwrite_existing);
    const std::string before = read_file(program);
    auto child = qv::platform::ChildProcess::spawn({program, {"30"}, {}, {}, {}});
    ASSERT_TRUE(child.ok());
    // Linux refuses to open a program file for writing while it is being executed, and reports
    // ETXTBSY.
    auto busy = qv::platform::copy_file_over("/bin/true", program);
    ASSERT_FALSE(busy.ok());
    EXPECT_EQ(busy.error().code, ETXTBSY);
    EXPECT_EQ(busy.error().text(), "Text file busy (os error 26)");
    EXPECT_EQ(read_file(program), before);  // nothing was truncated
    child->kill_tree();
    // The same copy succeeds once the program has been killed, so the refusal came from the
    // running process alone.
    EXPECT_TRUE(qv::platform::copy_file_over("/bin/true", program).ok());
}
