/*
 * Writes, reads and removes the small JSON record that marks an extension as installed, in a
 * folder named after the extension. Reading has three outcomes: installed, not installed, or an
 * error when the record breaks the expected form. Removal deletes the record first and then its
 * folder, which must be empty by then. The last test replaces package folders with symbolic links
 * and expects writing and both removal functions to refuse.
 */
#include "onboarding/installed_extension.h"
#include "onboarding/package_file_removal.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

using namespace qv::onboarding;
using qv::test::TempFolder;
using qv::test::write_file;

namespace {

// Serves both as the folder name and as the extension_id that the record must contain.
constexpr const char* ID = "quellmar.waveform-compare";
constexpr const char* VERSION = "0.1.0-beta.1";

// Adds the outer braces, so a case can append further keys to a body before the object is closed.
std::string record(const std::string& body) { return "{\n" + body + "\n}"; }

// The writer's output is compared with this byte for byte, including key order and indentation.
const std::string VALID_BODY =
    R"(  "schema": "quellmar.installed-extension/v1",
  "extension_id": "quellmar.waveform-compare",
  "package_version": "0.1.0-beta.1",
  "bundled": true)";

}  // namespace

TEST(InstalledExtension, WrittenRecordHasTheExactFormAndReadsAsInstalled) {
    TempFolder dir;
    const auto extensions = dir.path() / "extensions";  // does not exist yet
    // Writing has to create both the extensions folder and the extension's own folder inside it.
    ASSERT_TRUE(write_installed_extension_record(extensions, ID, VERSION).ok());
    EXPECT_EQ(qv::test::read_file(extensions / ID / "installed.json"), record(VALID_BODY));
    auto read = read_installed_extension(extensions, ID, VERSION);
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read.value());
}

TEST(InstalledExtension, ReadingDecidesInstalledNotInstalledOrInvalid) {
    struct Case {
        const char* name;
        std::string content;  // empty = no file
        std::optional<bool> installed;  // nothing = Invalid
    };
    // This record and the next two are well formed but don't describe the wanted bundled package,
    // so they mean "not installed" and not an error.
    const std::string other_version = record(R"(  "schema": "quellmar.installed-extension/v1",
  "extension_id": "quellmar.waveform-compare",
  "package_version": "0.1.0-beta.0",
  "bundled": true)");
    const std::string not_bundled = record(R"(  "schema": "quellmar.installed-extension/v1",
  "extension_id": "quellmar.waveform-compare",
  "package_version": "0.1.0-beta.1",
  "bundled": false)");
    const std::string other_id = record(R"(  "schema": "quellmar.installed-extension/v1",
  "extension_id": "quellmar.cpu-debug",
  "package_version": "0.1.0-beta.1",
  "bundled": true)");
    // The form is strict: an unknown key, a missing key, or a key repeated with the same value
    // makes the record invalid, as does "true" given as text.
    const std::vector<Case> cases = {
        {"missing file", "", false},
        {"valid", record(VALID_BODY), true},
        {"other version", other_version, false},
        {"not bundled", not_bundled, false},
        {"other package", other_id, false},
        {"extra key", record(VALID_BODY + ",\n  \"extra\": 1"), std::nullopt},
        {"missing key", record(R"(  "schema": "quellmar.installed-extension/v1", "extension_id": "x", "bundled": true)"), std::nullopt},
        {"duplicate key", record(VALID_BODY + ",\n  \"bundled\": true"), std::nullopt},
        {"text after object", record(VALID_BODY) + " x", std::nullopt},
        {"wrong type", record(R"(  "schema": "quellmar.installed-extension/v1",
  "extension_id": "quellmar.waveform-compare",
  "package_version": "0.1.0-beta.1",
  "bundled": "true")"), std::nullopt},
        {"not json", "garbage", std::nullopt},
    };
    for (const auto& c : cases) {
        // A new folder per case keeps a record from an earlier case from standing in for the
        // missing file.
        TempFolder dir;
        if (!c.content.empty()) write_file(dir.path() / ID / "installed.json", c.content);
        auto read = read_installed_extension(dir.path(), ID, VERSION);
        // Tests whether an outcome is given, not whether it is true; cases expecting false also
        // take this branch.
        if (c.installed) {
            ASSERT_TRUE(read.ok()) << c.name << ": " << read.error().message();
            EXPECT_EQ(read.value(), *c.installed) << c.name;
        } else {
            ASSERT_FALSE(read.ok()) << c.name;
            EXPECT_EQ(read.error().message(), "extension installation state is invalid") << c.name;
        }
    }
}

TEST(InstalledExtension, SizeLimitIsCheckedBeforeReading) {
    TempFolder dir;
    // Whitespace padding keeps the record valid at exactly the limit.
    std::string at_limit = record(VALID_BODY);
    // Fills the record up to 4096 bytes. The body must stay shorter than that, or the unsigned
    // subtraction would wrap to a huge count.
    at_limit += std::string(4096 - at_limit.size(), ' ');
    write_file(dir.path() / ID / "installed.json", at_limit);
    auto read = read_installed_extension(dir.path(), ID, VERSION);
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read.value());

    // One more space makes 4097 bytes. The JSON is as valid as before, so the size alone causes
    // the error.
    write_file(dir.path() / ID / "installed.json", at_limit + " ");
    read = read_installed_extension(dir.path(), ID, VERSION);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind, ExtensionStateErrorKind::Invalid);
}

TEST(InstalledExtension, FolderInPlaceOfTheRecordIsInvalid) {
    TempFolder dir;
    // Something does exist under the record's name, so this must not be taken for a missing
    // record, which would read as not installed.
    std::filesystem::create_directories(dir.path() / ID / "installed.json");
    auto read = read_installed_extension(dir.path(), ID, VERSION);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind, ExtensionStateErrorKind::Invalid);
}

TEST(InstalledExtension, RemovingDeletesRecordThenOnlyAnEmptyFolder) {
    TempFolder dir;
    // Removing a record that isn't there succeeds, so a caller needn't check first.
    EXPECT_TRUE(remove_installed_extension_record(dir.path(), ID).ok()) << "never installed";

    ASSERT_TRUE(write_installed_extension_record(dir.path(), ID, VERSION).ok());
    EXPECT_TRUE(remove_installed_extension_record(dir.path(), ID).ok());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / ID));

    ASSERT_TRUE(write_installed_extension_record(dir.path(), ID, VERSION).ok());
    write_file(dir.path() / ID / "notes.txt", "keep");
    // The extra file keeps the folder from being deleted, which is reported as a write error. By
    // then the record is already gone, so a failed removal can still leave the extension not
    // installed.
    auto removed = remove_installed_extension_record(dir.path(), ID);
    ASSERT_FALSE(removed.ok());
    EXPECT_EQ(removed.error().kind, ExtensionStateErrorKind::Write);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / ID / "installed.json"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / ID / "notes.txt"));
}

TEST(InstalledExtension, UnavailablePerUserFolder) {
    // The error is mapped to a fixed shorter message; the detail from the lookup isn't passed on.
    auto dir = extensions_dir_in(qv::base::err(std::string("LOCALAPPDATA is unavailable for the current user")));
    ASSERT_FALSE(dir.ok());
    EXPECT_EQ(dir.error().message(), "LOCALAPPDATA is unavailable");
}

TEST(InstalledExtension, NoLinkInThePackageFoldersIsFollowed) {
    namespace fs = std::filesystem;
    TempFolder dir;
    const auto extensions = dir.path() / "QuellmarVorn" / "extensions";
    const auto elsewhere = dir.path() / "elsewhere";
    // The package's folder, then the extensions folder, planted as a link to a folder not ours.
    for (const fs::path& link : {extensions / ID, extensions}) {
        // Clears the previous round, since create_symlink fails when its path exists. remove_all
        // deletes a link itself and doesn't follow it; the target folder is emptied separately.
        fs::remove_all(dir.path() / "QuellmarVorn");
        fs::remove_all(elsewhere);
        fs::create_directories(elsewhere);
        // Creates just the parent, leaving the link's own name free.
        fs::create_directories(link.parent_path());
        fs::create_symlink(elsewhere, link);
        // The message names the folder that is the link, so in the second round it gives the
        // extensions folder and not the package folder below it.
        const std::string refusal = "extension installation state could not be written: " + link.string() + " is a symbolic link";

        auto written = write_installed_extension_record(extensions, ID, VERSION);
        ASSERT_FALSE(written.ok()) << link;
        EXPECT_EQ(written.error().message(), refusal);
        EXPECT_TRUE(fs::is_empty(elsewhere)) << link;

        // What sits behind the link is not removed through it either.
        const fs::path behind = link == extensions ? elsewhere / ID / "installed.json" : elsewhere / "installed.json";
        write_file(behind, "not ours");
        auto removed = remove_installed_extension_record(extensions, ID);
        ASSERT_FALSE(removed.ok()) << link;
        EXPECT_EQ(removed.error().message(), refusal);
        // The general file removal is given the record's own name, so following the link would
        // delete exactly the file checked below.
        auto file_removed = remove_package_file(extensions, ID, "installed.json");
        ASSERT_FALSE(file_removed.ok()) << link;
        EXPECT_EQ(qv::test::read_file(behind), "not ours") << link;
    }
}
