#pragma once
// "ui-language.json" in the per-user state folder: remembers the interface language.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "activity/activity_log.h"
#include "i18n/ui_language.h"
#include "platform/io_error.h"

namespace qv::i18n {

// <per-user root>/QuellmarVorn/ui-language.json, or the error of the per-user folder lookup.
Result<std::filesystem::path, platform::IoError> ui_language_path();

// The stored language; English on any failure (missing, unreadable, not strict JSON, no or a
// duplicated "language" key, an unknown value). Other keys are ignored.
UiLanguage load_ui_language(const std::filesystem::path& path);
// The same rules over the file's text.
UiLanguage parse_ui_language_text(std::string_view text);

// {\n  "language": "english"\n} with no newline after the closing brace.
std::string ui_language_file_text(UiLanguage language);

// Creates the parent folders and replaces the file as a whole (written beside it, then renamed).
Status<platform::IoError> store_ui_language(const std::filesystem::path& path, UiLanguage language);

// The language selector's change: does nothing when `chosen` equals `current`; otherwise sets
// `current` and CURRENT_UI_LANGUAGE, writes the file when there is one, and logs one warning
// (English in both languages) when writing fails. Returns true when the language changed.
bool change_ui_language(UiLanguage& current, const std::optional<std::filesystem::path>& file, UiLanguage chosen,
                        activity::ActivityLog& log);

// Start-up: the stored language (English when the path cannot be formed), also made current.
struct StartupLanguage {
    UiLanguage language = UiLanguage::English;
    std::optional<std::filesystem::path> file;
};
StartupLanguage load_startup_ui_language();

}  // namespace qv::i18n