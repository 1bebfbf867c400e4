// The language selector's change, applied to the window and remembered for the next start.
#include "app/main_app.h"

#include "i18n/ui_language_file.h"

namespace qv::app {

void MainApp::choose_ui_language(i18n::UiLanguage language) {
    (void)i18n::change_ui_language(window.ui_language, window.ui_language_file, language, activity.activity_log);
}

}  // namespace qv::app
