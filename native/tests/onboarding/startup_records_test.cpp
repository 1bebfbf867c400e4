// Every per-user record read at start-up, over an entry whose read fails part way (a failing
// disk, stood in for by kernel files that refuse or never end a plain read): the reader treats
// the record as damaged and the program starts.
#include "agent/connection_file.h"
#include "onboarding/acceptance_record.h"
#include "onboarding/installed_extension.h"
#include "onboarding/tour_record.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace qv::onboarding;
using qv::test::TempFolder;

TEST(StartupRecords, AnUnreadableRecordIsDamagedNotACrash) {
    struct Reader {
        const char* name;
        std::filesystem::path record;  // under the per-user folder
        // Reads the folder's record; true when it came out as a damaged record.
        std::function<bool(const std::filesystem::path& folder)> damaged;
    };
    const std::vector<Reader> readers = {
        {"tour", TOUR_FILE_NAME, [](const std::filesystem::path& folder) { return read_tour_at_startup(folder).tour_step == 0u; }},
        {"agreement", ACCEPTANCE_FILE_NAME,
         [](const std::filesystem::path& folder) {
             const auto startup = read_acceptance_at_startup(folder);
             return startup.pending;
         }},
        {"installed package", std::filesystem::path("extensions") / WAVEFORM_CONVERTER_PACKAGE.id / "installed.json",
         [](const std::filesystem::path& folder) {
             const auto read = read_installed_extension(folder / "extensions", WAVEFORM_CONVERTER_PACKAGE.id,
                                                        WAVEFORM_CONVERTER_PACKAGE.expected_version);
             return !read.ok();
         }},
        {"agent connection", std::string(qv::agent::CONNECTION_FILE_NAME),
         [](const std::filesystem::path& folder) { return !qv::agent::load_or_create_mcp_connection(folder).ok(); }},
    };
    // Reading /proc/self/mem at its start fails with EIO; /proc/self/pagemap reports no size and
    // reads on far past any record's limit.
    for (const char* target : {"/proc/self/mem", "/proc/self/pagemap"}) {
        for (const auto& reader : readers) {
            TempFolder folder;
            const auto record = folder.path() / reader.record;
            std::filesystem::create_directories(record.parent_path());
            std::filesystem::create_symlink(target, record);
            bool damaged = false;
            EXPECT_NO_THROW(damaged = reader.damaged(folder.path())) << reader.name << " over " << target;
            EXPECT_TRUE(damaged) << reader.name << " over " << target;
        }
    }
}
