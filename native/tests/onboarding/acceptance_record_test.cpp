/*
 * Reads and saves the record that tells whether the first-run agreement was accepted, using a
 * temporary folder for each case. Reading gives three things: whether acceptance is still pending,
 * the file to save to and an optional message. A missing or unusable record just leaves acceptance
 * pending, while a store that can't be read or located also yields a message. Saving takes the
 * file found by the startup reading, which may be absent.
 */
#include "onboarding/acceptance_record.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

using namespace qv::onboarding;
using qv::test::TempFolder;
using qv::test::write_file;

namespace {

// Has the same layout that saving produces, with the version that counts as current.
const std::string CURRENT =
    "{\n  \"schema\": \"quellmar.first-run-agreement/v1\",\n  \"agreement_version\": \"2026-10-28\",\n"
    "  \"accepted_at_unix_ms\": 1790000000000\n}";

}  // namespace

TEST(AcceptanceRecord, StartupReadingTable) {
    // No content means that no file is written, which differs from "", an existing file of zero
    // bytes.
    struct Case {
        const char* name;
        std::optional<std::string> content;
        bool pending;
    };
    // The array form gives the same three fields by position. The oversized case is the current
    // record followed by spaces, so its length is what rules it out.
    const std::vector<Case> cases = {
        {"missing", std::nullopt, true},
        {"current", CURRENT, false},
        {"array form", R"(["quellmar.first-run-agreement/v1", "2026-10-28", 5])", false},
        {"old version", R"({"schema": "quellmar.first-run-agreement/v1", "agreement_version": "2026-01-01", "accepted_at_unix_ms": 5})", true},
        {"accepted at zero", R"({"schema": "quellmar.first-run-agreement/v1", "agreement_version": "2026-10-28", "accepted_at_unix_ms": 0})", true},
        {"extra key", R"({"schema": "quellmar.first-run-agreement/v1", "agreement_version": "2026-10-28", "accepted_at_unix_ms": 5, "x": 1})", true},
        {"negative time", R"({"schema": "quellmar.first-run-agreement/v1", "agreement_version": "2026-10-28", "accepted_at_unix_ms": -5})", true},
        {"empty", "", true},
        {"malformed", "{", true},
        {"oversized", CURRENT + std::string(5000, ' '), true},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        if (c.content) write_file(dir.path() / "agreement.json", *c.content);
        auto startup = read_acceptance_at_startup(dir.path());
        EXPECT_EQ(startup.pending, c.pending) << c.name;
        EXPECT_FALSE(startup.error.has_value()) << c.name;  // none of these shows a message
        EXPECT_EQ(startup.file, dir.path() / "agreement.json") << c.name;
    }
}

TEST(AcceptanceRecord, UnreadableOrUnknownStoreShowsAMessage) {
    TempFolder dir;
    // A folder with the record's name exists but can't be read as a file, unlike a missing record,
    // which stays silent.
    std::filesystem::create_directories(dir.path() / "agreement.json");
    auto startup = read_acceptance_at_startup(dir.path());
    EXPECT_TRUE(startup.pending);
    ASSERT_TRUE(startup.error.has_value());
    // Compares the beginning only, because the rest is the reason for the failure and may differ
    // between systems.
    EXPECT_EQ(startup.error->rfind("Unable to read the local acceptance record: ", 0), 0u) << *startup.error;

    auto unknown = read_acceptance_at_startup(qv::base::err(std::string("LOCALAPPDATA is unavailable for the current user")));
    EXPECT_TRUE(unknown.pending);
    EXPECT_FALSE(unknown.file.has_value());
    EXPECT_EQ(unknown.error, "Unable to prepare the local acceptance record: LOCALAPPDATA is unavailable for the current user");
    // The failed lookup left no file, and saving reports that as an error instead of choosing a
    // place of its own.
    auto saved = save_acceptance(unknown.file, 1);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "The local acceptance store is unavailable.");
}

TEST(AcceptanceRecord, SavingReplacesAnOldRecordAndLeavesNoTemporaryFile) {
    TempFolder dir;
    const auto file = dir.path() / "QuellmarVorn" / "agreement.json";  // folder created on save
    write_file(file, R"(["quellmar.first-run-agreement/v1", "2020-01-01", 1])");
    ASSERT_TRUE(save_acceptance(file, 1790000000123).ok());
    EXPECT_EQ(qv::test::read_file(file),
              "{\n  \"schema\": \"quellmar.first-run-agreement/v1\",\n  \"agreement_version\": \"2026-10-28\",\n"
              "  \"accepted_at_unix_ms\": 1790000000123\n}");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "QuellmarVorn" / "agreement.json.tmp"));
    // Reading back closes the loop: the outdated record was pending, the saved one no longer is.
    EXPECT_FALSE(read_acceptance_at_startup(dir.path() / "QuellmarVorn").pending);
}
