// The shared services: log entries, translation and the language choice.
#include "app/shared_services.h"

#include "i18n/translate.h"
#include "i18n/ui_language_file.h"

namespace qv::app {

// Only stores the two values; MainApp::create sets the i18n module's current language separately.
SharedServices::SharedServices(i18n::UiLanguage language, std::optional<std::filesystem::path> language_file)
    : language_(language), language_file_(std::move(language_file)) {}

void SharedServices::log(LogLevel level, std::string text) {
    activity::push_activity_log(activity_.activity_log, level, std::move(text));
}

// The language is read on each call, so a text fetched before a language change stays in the old
// language.
std::string SharedServices::tr(std::string_view english) const { return std::string(i18n::translate(chinese(), english)); }

// The file may be absent, as it is by default.
void SharedServices::choose_language(i18n::UiLanguage language) {
    (void)i18n::change_ui_language(language_, language_file_, language, activity_.activity_log);
}

}  // namespace qv::app
