#include "updater/package_ownership.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "platform/file_copy.h"
#include "platform/process.h"
#include "support/program_image.h"
#include "support/test_files.h"
#include "updater/apply_update.h"

namespace fs = std::filesystem;
using qv::updater::OwnershipQueries;

namespace {

// Links resolve as the table says (else to themselves); the package database lists `listed`.
OwnershipQueries queries_over(std::map<fs::path, fs::path> links, std::vector<fs::path> listed,
                              std::vector<fs::path>* asked = nullptr) {
    OwnershipQueries queries;
    queries.resolve = [links = std::move(links)](const fs::path& path) -> std::optional<fs::path> {
        const auto link = links.find(path);
        return link == links.end() ? path : link->second;
    };
    queries.listed_by_package = [listed = std::move(listed), asked](const fs::path& path) {
        if (asked) asked->push_back(path);
        return std::find(listed.begin(), listed.end(), path) != listed.end();
    };
    return queries;
}

}  // namespace

TEST(PackageOwnership, SystemFoldersAndThePackageDatabaseDecide) {
    struct Case {
        const char* program;
        std::map<fs::path, fs::path> links;
        std::vector<fs::path> listed;
        bool owned;
    } cases[] = {
        {"/usr/bin/quellmar-vorn", {}, {}, true},
        {"/usr/lib/quellmar-vorn/quellmar-vorn", {}, {}, true},
        // /usr/local is the administrator's, not the package manager's.
        {"/usr/local/bin/quellmar-vorn", {}, {}, false},
        {"/usr/local/../bin/quellmar-vorn", {}, {}, true},
        {"/usr/../home/ana/quellmar-vorn", {}, {}, false},
        {"/home/ana/tools/quellmar-vorn", {}, {}, false},
        {"/usrx/bin/quellmar-vorn", {}, {}, false},
        // A merged /usr: /bin is a link to /usr/bin.
        {"/bin/quellmar-vorn", {{"/bin/quellmar-vorn", "/usr/bin/quellmar-vorn"}}, {}, true},
        {"/usr/local/bin/quellmar-vorn", {{"/usr/local/bin/quellmar-vorn", "/usr/bin/quellmar-vorn"}}, {}, true},
        // A package that installs outside /usr, found under the written or the resolved name.
        {"/opt/quellmar-vorn/quellmar-vorn", {}, {"/opt/quellmar-vorn/quellmar-vorn"}, true},
        {"/opt/current/quellmar-vorn", {{"/opt/current/quellmar-vorn", "/opt/qv-1.0.1/quellmar-vorn"}},
         {"/opt/qv-1.0.1/quellmar-vorn"}, true},
        {"/opt/quellmar-vorn/quellmar-vorn", {}, {"/opt/quellmar-vorn/other"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::updater::owned_by_package_manager(c.program, queries_over(c.links, c.listed)), c.owned)
            << c.program;
}

TEST(PackageOwnership, AProgramUnderUsrNeedsNoDatabaseQuery) {
    std::vector<fs::path> asked;
    EXPECT_TRUE(qv::updater::owned_by_package_manager("/usr/bin/quellmar-vorn", queries_over({}, {}, &asked)));
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(qv::updater::owned_by_package_manager("/home/ana/quellmar-vorn", queries_over({}, {}, &asked)));
    EXPECT_EQ(asked, std::vector<fs::path>{"/home/ana/quellmar-vorn"});
}

TEST(PackageOwnership, OnlyAnExactNameInTheSearchOutputCounts) {
    struct Case {
        const char* output;
        const char* file;
        bool names;
    } cases[] = {
        {"quellmar-vorn: /opt/qv/quellmar-vorn\n", "/opt/qv/quellmar-vorn", true},
        {"libc6:amd64: /opt/qv/libc.so.6", "/opt/qv/libc.so.6", true},
        {"a, b: /opt/qv/quellmar-vorn\n", "/opt/qv/quellmar-vorn", true},
        {"diversion by x from: /opt/qv/tool\ndiversion by x to: /opt/qv/tool.distrib\n", "/opt/qv/tool", true},
        // The argument is a pattern: other files that match it are not this one.
        {"other: /opt/qv/quellmar-vorn-old\n", "/opt/qv/quellmar-vorn", false},
        {"other: /opt/qv/a*b\n", "/opt/qv/a*", false},
        {"", "/opt/qv/quellmar-vorn", false},
        {": /opt/qv/quellmar-vorn", "/opt/qv/quellmar-vorn", false},
    };
    for (const Case& c : cases) EXPECT_EQ(qv::updater::dpkg_search_names(c.output, c.file), c.names) << c.output;
}

// The real database: a file of dpkg's own outside /usr is the package manager's, a fresh file is not.
TEST(PackageOwnership, TheRealPackageDatabaseIsAsked) {
    if (!qv::platform::find_program("dpkg-query")) GTEST_SKIP() << "dpkg-query is not installed";
    const fs::path dpkg_config = "/etc/dpkg/dpkg.cfg";
    if (!fs::exists(dpkg_config)) GTEST_SKIP() << "dpkg has no " << dpkg_config;
    EXPECT_TRUE(qv::updater::owned_by_package_manager(dpkg_config));
    qv::test::TempFolder folder;
    const fs::path mine = folder.path() / "quellmar-vorn";
    std::ofstream(mine) << "program";
    EXPECT_FALSE(qv::updater::owned_by_package_manager(mine));
}

// The apply step refuses a target the package manager owns before it touches anything: no
// backup, no copy, no start, and the installed file as it was.
TEST(PackageOwnership, TheApplyStepRefusesAPackageOwnedTarget) {
    qv::test::TempFolder folder;
    // Named copies, not structured bindings: the lambdas below capture them.
    const qv::test::UpdateCopies update = qv::test::update_copies(folder.path());
    const fs::path self = update.downloaded;
    const fs::path target = update.installed;
    const std::string& old_build = update.installed_image;
    int copies = 0, starts = 0;
    std::vector<fs::path> asked;
    qv::updater::ApplyUpdateSystem system = qv::updater::ApplyUpdateSystem::real();
    system.current_executable = [&]() -> qv::base::Result<fs::path, qv::platform::IoError> { return self; };
    system.copy_file = [&](const fs::path& from, const fs::path& to) {
        ++copies;
        return qv::platform::copy_file_over(from, to);
    };
    system.start_program = [&](const fs::path&) -> qv::base::Status<qv::platform::IoError> {
        ++starts;
        return qv::base::ok_unit();
    };
    system.package_owned = [&](const fs::path& path) {
        asked.push_back(path);
        return true;
    };

    const auto applied = qv::updater::apply_update({qv::updater::kApplyUpdateOption, target.string()}, system);
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error().kind, qv::updater::UpdateErrorKind::PackageManaged);
    EXPECT_EQ(applied.error().display(),
              "The installed program belongs to the package manager; update it through the package manager");
    EXPECT_EQ(asked, std::vector<fs::path>{target});
    EXPECT_EQ(copies, 0);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(qv::test::read_file(target), old_build);
    EXPECT_FALSE(fs::exists(qv::updater::backup_path_for(target)));
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);

    // The same target, not the package manager's, is replaced: the refusal is the ownership's.
    system.package_owned = [](const fs::path&) { return false; };
    EXPECT_TRUE(qv::updater::apply_update({qv::updater::kApplyUpdateOption, target.string()}, system));
    EXPECT_EQ(qv::test::read_file(target), "new version");
}
