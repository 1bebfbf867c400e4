/*
 * Keeps one small JSON record per feature package and answers from it whether the package is
 * installed. Reading goes straight to the record, parses it strictly and compares it with the
 * expected id and version. Writing and deleting first walk the folders from the per-user folder
 * down, so a link on the way stops them before anything changes. Every failure leaves as an
 * ExtensionStateError whose kind says which stage failed. No state is held between calls; the
 * files on disk are the only memory.
 */
#include "onboarding/installed_extension.h"
#include "onboarding/package_file_removal.h"

#include "base/json/strict_json.h"
#include "platform/user_dirs.h"
#include "platform/atomic_file.h"
#include "platform/folder_chain.h"
#include "platform/small_record_file.h"

#include <nlohmann/json.hpp>
#include <cerrno>
#include <system_error>

namespace qv::onboarding {
namespace {

constexpr const char* RECORD_FILE_NAME = "installed.json";

ExtensionStateError state_error(ExtensionStateErrorKind kind, std::string os_error = {}) {
    return ExtensionStateError{kind, std::move(os_error)};
}

// The package's folder below the per-user folder, each step a real folder: a link planted as
// "extensions" or as the package's folder would take the writes (or deletions) elsewhere.
Status<platform::IoError> walk_package_folder(const std::filesystem::path& extensions_folder, std::string_view package_id,
                                              platform::MissingFolders missing) {
    // The path is split so that both lower steps are checked: for /u/q/extensions and the id
    // quellmar.mcu-debug, the walk starts at /u/q and covers extensions/quellmar.mcu-debug.
    // Starting at extensions_folder itself would leave the "extensions" step out of the walk.
    return platform::walk_real_folders(extensions_folder.parent_path(),
                                       extensions_folder.filename() / std::string(package_id), missing);
}

// Whether the package's folder may be changed: Ok(false) when it does not exist.
Result<bool, ExtensionStateError> package_folder_present(const std::filesystem::path& extensions_folder,
                                                         std::string_view package_id) {
    auto walked = walk_package_folder(extensions_folder, package_id, platform::MissingFolders::Refuse);
    if (walked) return true;
    // Only a missing step means there is nothing to change. Any other failure, such as a step that
    // is not a real folder, is reported as Write because the callers are about to delete
    // something.
    if (walked.error().code == ENOENT) return false;
    return err(state_error(ExtensionStateErrorKind::Write, walked.error().text()));
}

// Exactly the four keys with their JSON types; anything else makes the record invalid.
bool parse_record(const std::string& text, InstalledExtensionRecord& out) {
    auto parsed = base::json::parse_strict(text);
    if (!parsed.ok()) return false;
    const auto& doc = parsed.value();
    // Four entries here plus the four lookups below leave no room for an unknown key. The lookups
    // also have to come before doc[...], since indexing a const object by an absent key is
    // undefined.
    if (!doc.is_object() || doc.size() != 4) return false;
    for (const char* key : {"schema", "extension_id", "package_version", "bundled"}) {
        if (!doc.contains(key)) return false;
    }
    // get throws on a wrong type, so the types are settled first. As out is filled only after
    // this, a false return leaves it untouched.
    if (!doc["schema"].is_string() || !doc["extension_id"].is_string() || !doc["package_version"].is_string() ||
        !doc["bundled"].is_boolean()) {
        return false;
    }
    out.schema = doc["schema"].get<std::string>();
    out.extension_id = doc["extension_id"].get<std::string>();
    out.package_version = doc["package_version"].get<std::string>();
    out.bundled = doc["bundled"].get<bool>();
    return true;
}

}  // namespace

std::string ExtensionStateError::message() const {
    switch (kind) {
        case ExtensionStateErrorKind::Unavailable: return "LOCALAPPDATA is unavailable";
        case ExtensionStateErrorKind::Read: return "extension installation state could not be read: " + os_error;
        case ExtensionStateErrorKind::Write: return "extension installation state could not be written: " + os_error;
        case ExtensionStateErrorKind::Invalid: return "extension installation state is invalid";
    }
    return "extension installation state is invalid";
}

std::string installed_extension_json(const InstalledExtensionRecord& record) {
    // ordered_json keeps insertion order, so the order of these assignments is the key order in
    // the file; the default json type would sort the keys.
    nlohmann::ordered_json doc;
    doc["schema"] = record.schema;
    doc["extension_id"] = record.extension_id;
    doc["package_version"] = record.package_version;
    doc["bundled"] = record.bundled;
    return doc.dump(2);
}

Result<std::filesystem::path, ExtensionStateError> extensions_dir_in(
    const Result<std::filesystem::path, std::string>& folder) {
    if (!folder.ok()) return err(state_error(ExtensionStateErrorKind::Unavailable));
    return folder.value() / "extensions";
}

Result<std::filesystem::path, ExtensionStateError> extensions_dir() { return extensions_dir_in(platform::per_user_folder()); }

Result<bool, ExtensionStateError> read_installed_extension(const std::filesystem::path& extensions_folder,
                                                           std::string_view package_id,
                                                           std::string_view expected_version) {
    const auto path = extensions_folder / std::string(package_id) / RECORD_FILE_NAME;
    auto read = platform::read_small_record_file(path, INSTALLED_RECORD_MAX_BYTES);
    // A package that was never installed has no record, which is an answer and not an error.
    if (std::holds_alternative<platform::RecordMissing>(read)) return false;
    if (auto* failed = std::get_if<platform::RecordStatFailed>(&read)) {
        return err(state_error(ExtensionStateErrorKind::Read, failed->os_error));
    }
    if (auto* failed = std::get_if<platform::RecordReadFailed>(&read)) {
        return err(state_error(ExtensionStateErrorKind::Read, failed->os_error));
    }
    auto* text = std::get_if<platform::RecordText>(&read);
    // What is neither missing, failed nor readable text counts as Invalid, the same as text that
    // does not parse.
    if (text == nullptr) return err(state_error(ExtensionStateErrorKind::Invalid));

    InstalledExtensionRecord record;
    if (!parse_record(text->text, record)) return err(state_error(ExtensionStateErrorKind::Invalid));
    // A well-formed record that does not match gives false, not an error. Versions are compared as
    // plain text, without ordering: a record of 0.1.0-beta.2 reads as not installed when
    // 0.1.0-beta.1 is expected, although it is newer.
    return record.schema == INSTALLED_EXTENSION_SCHEMA && record.bundled && record.extension_id == package_id &&
           record.package_version == expected_version;
}

Status<ExtensionStateError> write_installed_extension_record(const std::filesystem::path& extensions_folder,
                                                             std::string_view package_id,
                                                             std::string_view package_version) {
    const auto folder = extensions_folder / std::string(package_id);
    // The folder has to exist before the write, because replace_file_contents puts its temporary
    // file beside the target and creates no folders.
    if (auto made = walk_package_folder(extensions_folder, package_id, platform::MissingFolders::Create); !made)
        return err(state_error(ExtensionStateErrorKind::Write, made.error().text()));

    const std::string bytes = installed_extension_json(
        {std::string(INSTALLED_EXTENSION_SCHEMA), std::string(package_id), std::string(package_version), true});
    // Written beside the record and renamed over it: an interrupted write never leaves a
    // damaged record that would read as not installed.
    if (auto written = platform::replace_file_contents(folder / RECORD_FILE_NAME, bytes); !written) {
        return err(state_error(ExtensionStateErrorKind::Write, written.error().text()));
    }
    return ok_unit();
}

Status<ExtensionStateError> remove_installed_extension_record(const std::filesystem::path& extensions_folder,
                                                              std::string_view package_id) {
    auto present = package_folder_present(extensions_folder, package_id);
    if (!present) return err(present.error());
    if (!*present) return ok_unit();  // no folder, no record
    const auto folder = extensions_folder / std::string(package_id);
    std::error_code ec;
    // remove returns false both for an absent file and for a failure; only ec tells the two apart.
    // When the record was absent, the folder is left alone.
    if (!std::filesystem::remove(folder / RECORD_FILE_NAME, ec)) {
        if (!ec) return ok_unit();  // the record did not exist: nothing to remove
        return err(state_error(ExtensionStateErrorKind::Write, ec.message()));
    }
    // Only an empty folder is removed; other files keep it in place and report the failure.
    if (!std::filesystem::remove(folder, ec) && ec && ec != std::errc::no_such_file_or_directory) {
        // The record is already gone at this point, so the package reads as not installed even
        // though an error is returned. Deleting the package's other files with remove_package_file
        // beforehand lets the folder go too.
        return err(state_error(ExtensionStateErrorKind::Write, ec.message()));
    }
    return ok_unit();
}

Status<ExtensionStateError> remove_package_file(const std::filesystem::path& extensions_folder, std::string_view package_id,
                                                std::string_view file_name) {
    // The same folder walk as for the record, so a link in place of the package's folder is
    // refused here as well.
    auto present = package_folder_present(extensions_folder, package_id);
    if (!present) return err(present.error());
    if (!*present) return ok_unit();
    std::error_code ec;
    // Only the named file goes; the folder stays even if this empties it.
    std::filesystem::remove(extensions_folder / std::string(package_id) / std::string(file_name), ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return err(state_error(ExtensionStateErrorKind::Write, ec.message()));
    return ok_unit();
}

}  // namespace qv::onboarding
