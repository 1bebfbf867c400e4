// Saving the third-party notices from the Settings window.
#include "app/settings/settings_controller.h"

#include "platform/atomic_file.h"
#include "platform/save_dialog.h"

namespace qv::app {

void SettingsController::save_third_party_notices(std::string_view notices) {
    // The notices are only a view, so the caller's text has to outlive the dialog as well as the
    // write.
    auto path = platform::show_save_dialog({"Text", "txt", std::nullopt, "THIRD-PARTY-NOTICES.txt"});
    if (!path) return;
    // A failed write logs its reason and returns, so the success line below is logged only after
    // the file was replaced.
    if (auto saved = platform::replace_file_contents(*path, notices); !saved) {
        services_.log(LogLevel::Error, "Could not save the third-party notices: " + saved.error().text());
        return;
    }
    services_.log(LogLevel::Success, "Saved the third-party notices to " + path->string() + ".");
}

}  // namespace qv::app
