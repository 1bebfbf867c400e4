/*
 * Checks that files are replaced whole through a temporary beside the target, and that only
 * regular files are opened for reading. A write goes through create, write and commit, or through
 * replace_file_contents in one call, and the target changes at the commit. The tests count folder
 * entries after each step, because a leftover temporary would show up there. Failures are compared
 * by system error code or by fixed text.
 */
#include "platform/atomic_file.h"
#include "platform/regular_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>

#include "support/test_files.h"

namespace qv::platform {
namespace {

std::size_t entries_in(const std::filesystem::path& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

// Any legal name can be replaced: the temporary name beside it is shortened, never the target's.
TEST(AtomicFile, ReplacesTargetsWithNamesUpToTheFileSystemLimit) {
    test::TempFolder folder;
    // A suffix added to a name at the file system's limit would make it too long, so the longest
    // names are the ones that need the shortened temporary.
    for (const std::size_t length : {std::size_t{1}, std::size_t{239}, std::size_t{240}, kMaxFileNameBytes}) {
        const auto target = folder.path() / std::string(length, 'n');
        // The first write creates the target and the second replaces it, so both paths run for
        // each length.
        ASSERT_TRUE(replace_file_contents(target, "old").ok()) << length;
        auto replaced = replace_file_contents(target, "new");
        ASSERT_TRUE(replaced.ok()) << length << ": " << replaced.error().text();
        EXPECT_EQ(test::read_file(target), "new") << length;
        std::filesystem::remove(target);
        EXPECT_EQ(entries_in(folder.path()), 0u) << "no temporary is left beside " << length;
    }
}

// A write that must create a new file: whatever appears at the target between the caller's check
// and the commit (a file, or a link to a file elsewhere) stays as it was, and nothing is left behind.
TEST(AtomicFile, KeepNeverReplacesOrFollowsWhatAppearedAtTheTarget) {
    test::TempFolder folder;
    const auto target = folder.path() / "out.vcd";
    const auto elsewhere = folder.path() / "elsewhere.txt";
    test::write_file(elsewhere, "precious");

    const auto plant_file = [&] { test::write_file(target, "planted"); };
    const auto plant_link = [&] { std::filesystem::create_symlink(elsewhere, target); };
    // A dangling link counts as an existing target as well, although a check that follows links
    // would report nothing there.
    const auto plant_dangling = [&] { std::filesystem::create_symlink(folder.path() / "nowhere", target); };
    for (const auto& plant : {std::function<void()>(plant_file), std::function<void()>(plant_link),
                              std::function<void()>(plant_dangling)}) {
        auto file = AtomicFile::create(target, ExistingTarget::Keep);
        ASSERT_TRUE(file.ok());
        ASSERT_TRUE(file->write(std::string_view("new contents")));
        // Planting after create and before commit means an earlier look at the target cannot catch
        // it; the commit itself has to refuse.
        plant();
        auto committed = file->commit();
        ASSERT_FALSE(committed.ok());
        EXPECT_EQ(committed.error().code, EEXIST);
        EXPECT_EQ(test::read_file(elsewhere), "precious");
        // Reading through a link would show the other file's text, or fail for the dangling one,
        // so only the planted file is compared.
        if (!std::filesystem::is_symlink(target)) {
            EXPECT_EQ(test::read_file(target), "planted");
        }
        // This removes the link itself, not the file it points to. The AtomicFile is still alive
        // at the count below, so the temporary must be gone by the time commit has failed, not
        // only after destruction.
        std::filesystem::remove(target);
        EXPECT_EQ(entries_in(folder.path()), 1u) << "only the unrelated file is left";
    }

    ASSERT_TRUE(replace_file_contents(target, "first", ExistingTarget::Keep).ok());
    EXPECT_EQ(test::read_file(target), "first");
    auto second = replace_file_contents(target, "second", ExistingTarget::Keep);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().code, EEXIST);
    EXPECT_EQ(test::read_file(target), "first");
    EXPECT_TRUE(replace_file_contents(target, "second").ok()) << "replacing stays the default";
    EXPECT_EQ(test::read_file(target), "second");
}

TEST(RegularFile, OnlyRegularFilesOpenAndAFifoNeverBlocks) {
    test::TempFolder folder;
    const auto regular = folder.path() / "r.qm";
    test::write_file(regular, "data");
    auto opened = open_regular_file_for_reading(regular);
    ASSERT_TRUE(opened.ok());
    char buffer[8] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, opened->get()), 4u);

    const auto fifo = folder.path() / "f.qm";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto started = std::chrono::steady_clock::now();
    // Nobody opens the fifo for writing, so an ordinary blocking open for reading would wait
    // forever. The folder and the endless device must be refused with the same text.
    for (const auto& path : {fifo, folder.path(), std::filesystem::path("/dev/zero")}) {
        auto refused = open_regular_file_for_reading(path);
        ASSERT_FALSE(refused.ok()) << path;
        EXPECT_EQ(refused.error().text(), kNotRegularFileText) << path;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // A missing file also fails, but its text is not fixed here.
    EXPECT_FALSE(open_regular_file_for_reading(folder.path() / "missing").ok());
}

}  // namespace
}  // namespace qv::platform
