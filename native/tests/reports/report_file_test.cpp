/*
 * Writes JSON reports to disk and checks both the exact text and what is left in the folder
 * afterwards. A successful write leaves only the report. A failed one returns an error that names
 * the path, leaves no partial file and keeps an earlier report as it was, even when the write
 * breaks off halfway.
 */
#include "reports/report_file.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>

#include <sys/resource.h>

namespace qv::reports {
namespace {

std::vector<std::string> entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    // directory_iterator gives entries in no set order, so they are sorted before being compared.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReportFile, WritesSortedPrettyJsonWithNullForNonFiniteFloats) {
    test::TempFolder dir;
    const auto path = dir.path() / "report.json";
    // The keys are given out of order and the NaN sits in a nested object, so both the sorting and
    // the null must also work below the top level.
    const nlohmann::json value = {{"z", {{"b", 1}, {"a", std::nan("")}}}, {"a", nlohmann::json::array()},
                                  {"m", nlohmann::json::object()}, {"f", 2.0}};
    ASSERT_TRUE(write_pretty_json_file(path, value));
    EXPECT_EQ(test::read_file(path),
              "{\n  \"a\": [],\n  \"f\": 2.0,\n  \"m\": {},\n  \"z\": {\n    \"a\": null,\n    \"b\": 1\n  }\n}");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"report.json"}) << "no temporary is left behind";
}

TEST(ReportFile, LargeDocumentsPassThroughTheBufferWhole) {
    test::TempFolder dir;
    const auto path = dir.path() / "big.json";
    nlohmann::json list = nlohmann::json::array();
    // The filler grows from 0 to 49 characters and starts over, so pieces of many lengths meet the
    // end of the buffer at different points.
    for (int i = 0; i < 5000; ++i) list.push_back(std::string(i % 50, 'x') + std::to_string(i));
    list.push_back(std::string(20'000, 'y'));  // one piece larger than the buffer
    ASSERT_TRUE(write_pretty_json_file(path, list));
    EXPECT_EQ(nlohmann::json::parse(test::read_file(path)), list);
}

TEST(ReportFile, FailuresNameThePathAndLeaveNoFileBehind) {
    test::TempFolder dir;
    const auto missing = dir.path() / "no-such-folder" / "report.json";
    auto created = write_pretty_json_file(missing, {{"a", 1}});
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().text(), "Unable to create " + missing.string());
    // The cause keeps the system's error code, so it must not be 0.
    EXPECT_NE(created.error().cause.code, 0);
    EXPECT_FALSE(std::filesystem::exists(missing));

    // A folder in the target's place: the text cannot be put there, and nothing half-written stays.
    const auto folder_target = dir.path() / "taken.json";
    std::filesystem::create_directory(folder_target);
    auto replaced = write_pretty_json_file(folder_target, {{"a", 1}});
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error().text(), "Unable to write " + folder_target.string());
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"taken.json"});
}

// Files above 64 KiB cannot be written while this lives (EFBIG instead of the signal).
class FileSizeLimit {
public:
    // SIGXFSZ has to be ignored, since its default action would end the test process at the limit.
    // Only the soft limit is lowered, so the destructor may raise it again without special rights.
    FileSizeLimit() {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = 64 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // The limit goes back first, so the old handler is never active while the low limit still
    // holds.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }

private:
    rlimit saved_{};
    void (*previous_handler_)(int) = nullptr;
};

TEST(ReportFile, AWriteThatFailsHalfwayKeepsTheEarlierReport) {
    test::TempFolder dir;
    const auto path = dir.path() / "report.json";
    test::write_file(path, "{\"old\": true}");
    nlohmann::json big = nlohmann::json::array();
    // The digits alone come to 88,890 bytes, more than the limit of 65,536, so the write fails
    // after part of the text is out.
    for (int i = 0; i < 20'000; ++i) big.push_back(i);
    Status<ReportFileError> written = ok_unit();
    {
        // The inner block lifts the limit before the checks run, so their own reads and output are
        // not affected by it.
        FileSizeLimit limit;
        written = write_pretty_json_file(path, big);
    }
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().text(), "Unable to write " + path.string());
    EXPECT_EQ(test::read_file(path), "{\"old\": true}");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"report.json"});
}

}  // namespace
}  // namespace qv::reports
