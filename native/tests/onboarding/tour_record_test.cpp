/*
 * Checks that ui-tour.json decides whether the tour is offered at start-up, and how that record is
 * written. Reading turns the file into an optional step: 0 starts the tour, empty skips it. The
 * writer must produce the schema and version the reader accepts, so the second test writes a
 * record and reads it back through the start-up path.
 */
#include "onboarding/tour_record.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

using namespace qv::onboarding;
using qv::test::TempFolder;
using qv::test::write_file;

TEST(TourRecord, TourStartsUnlessACurrentRecordExists) {
    struct Case {
        const char* name;
        std::optional<std::string> content;
        bool tour_shown;
    };
    // A record is current only when both schema and tour_version match. The finishing time plays
    // no part, so 0 still ends the tour.
    const std::vector<Case> cases = {
        {"missing", std::nullopt, true},
        {"current", R"({"schema": "quellmar.ui-tour/v1", "tour_version": "2026-10-12", "finished_unix_ms": 0})", false},
        {"other version", R"({"schema": "quellmar.ui-tour/v1", "tour_version": "2025-01-01", "finished_unix_ms": 9})", true},
        {"other schema", R"({"schema": "quellmar.ui-tour/v2", "tour_version": "2026-10-12", "finished_unix_ms": 9})", true},
        {"malformed", "{\"schema\":", true},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        if (c.content) write_file(dir.path() / "ui-tour.json", *c.content);
        auto startup = read_tour_at_startup(dir.path());
        EXPECT_EQ(startup.tour_step.has_value(), c.tour_shown) << c.name;
        if (c.tour_shown) {
            EXPECT_EQ(*startup.tour_step, 0u) << c.name;
        }
    }
    // An error can stand in place of the folder; it counts like a missing record and the tour
    // starts at step 0.
    EXPECT_EQ(read_tour_at_startup(qv::base::err(std::string("x"))).tour_step, 0u);
}

TEST(TourRecord, WrittenRecordEndsTheTourAtTheNextStart) {
    TempFolder dir;
    ASSERT_TRUE(write_tour_record(dir.path() / "ui-tour.json", 42).ok());
    // The exact bytes are fixed: two-space indent, this key order and no newline after the closing
    // brace.
    EXPECT_EQ(qv::test::read_file(dir.path() / "ui-tour.json"),
              "{\n  \"schema\": \"quellmar.ui-tour/v1\",\n  \"tour_version\": \"2026-10-12\",\n  \"finished_unix_ms\": 42\n}");
    EXPECT_FALSE(read_tour_at_startup(dir.path()).tour_step.has_value());
}

TEST(TourRecord, WriteMakesMissingFoldersAndReplacesTheRecordWhole) {
    TempFolder dir;
    const auto file = dir.path() / "a" / "b" / "ui-tour.json";
    ASSERT_TRUE(write_tour_record(file, 1).ok());
    ASSERT_TRUE(write_tour_record(file, 2).ok());
    EXPECT_NE(qv::test::read_file(file).find("\"finished_unix_ms\": 2\n}"), std::string::npos);
    // The empty braces make an end iterator, so the distance is the number of entries in the
    // folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1) << "no temporary left beside it";

    // A folder where the record belongs is refused with the system's reason and left as it was.
    std::filesystem::create_directories(dir.path() / "c" / "ui-tour.json" / "keep");
    const auto refused = write_tour_record(dir.path() / "c" / "ui-tour.json", 3);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("(os error "), std::string::npos) << refused.error();
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "c" / "ui-tour.json" / "keep"));
    // One entry, the folder itself, means the refused write left no temporary either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "c"), {}), 1);
}
