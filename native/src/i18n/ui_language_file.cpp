/*
 * Keeps the language choice between runs in a small JSON file that the program can do without:
 * reading falls back to English, and a failed write costs only a log warning. Start-up reads the
 * file and makes the language current; a later change updates the same process-wide setting before
 * it writes.
 */
#include "i18n/ui_language_file.h"

#include "platform/text_files.h"
#include "base/json/strict_json.h"
#include "platform/temp_dir.h"
#include "platform/user_dirs.h"

namespace qv::i18n {

Result<std::filesystem::path, platform::IoError> ui_language_path() {
    auto folder = platform::local_app_data_dir(platform::kStateFolderName);
    if (!folder) return err(folder.error());
    return *folder / "ui-language.json";
}

UiLanguage load_ui_language(const std::filesystem::path& path) {
    auto text = platform::read_text_file_limited(path);
    return text ? parse_ui_language_text(*text) : UiLanguage::English;
}

UiLanguage parse_ui_language_text(std::string_view text) {
    auto document = base::json::parse_strict(text);
    if (!document || !document->is_object()) return UiLanguage::English;
    auto found = document->find("language");
    if (found == document->end() || !found->is_string()) return UiLanguage::English;
    return ui_language_from_json_name(found->get_ref<const std::string&>()).value_or(UiLanguage::English);
}

std::string ui_language_file_text(UiLanguage language) {
    // The names are fixed and hold only letters and a hyphen, so they need no JSON escaping.
    return "{\n  \"language\": \"" + std::string(ui_language_json_name(language)) + "\"\n}";
}

Status<platform::IoError> store_ui_language(const std::filesystem::path& path, UiLanguage language) {
    if (auto made = platform::create_private_dirs(path.parent_path()); !made) return made;
    // The temporary file is created in the target's own folder, so that publishing does not have
    // to cross file systems. A bare file name has an empty parent, which stands for the current
    // folder.
    auto file = platform::create_private_file(path.parent_path().empty() ? "." : path.parent_path(),
                                              ".ui-language-", ".tmp");
    if (!file) return err(platform::IoError::custom(file.error()));
    return platform::publish_private_file(*file, ui_language_file_text(language), path);
}

bool change_ui_language(UiLanguage& current, const std::optional<std::filesystem::path>& file, UiLanguage chosen,
                        activity::ActivityLog& log) {
    if (chosen == current) return false;
    current = chosen;
    // Set before the file is written, so the new language applies even when storing it fails.
    set_current_ui_language(chosen);
    if (!file) return true;
    if (auto stored = store_ui_language(*file, chosen); !stored) {
        activity::push_activity_log(log, activity::LogLevel::Warning, "Could not remember the interface language: " + stored.error().text());
    }
    return true;
}

StartupLanguage load_startup_ui_language() {
    StartupLanguage startup;
    // Without a path, file stays empty, and change_ui_language given that value changes the
    // language without storing it.
    if (auto path = ui_language_path()) {
        startup.file = *path;
        startup.language = load_ui_language(*path);
    }
    set_current_ui_language(startup.language);
    return startup;
}

}  // namespace qv::i18n
