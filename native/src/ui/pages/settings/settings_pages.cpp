// The Settings window's page for a tab.
#include "ui/pages/settings/settings_pages.h"

namespace qv::ui::pages::settings {

void settings_page(app::MainApp& app, app::view::SettingsTab tab, const shell::UiFonts& fonts) {
    using app::view::SettingsTab;
    switch (tab) {
        case SettingsTab::General: general_page(app, fonts); return;
        case SettingsTab::Capture: capture_page(app, fonts); return;
        case SettingsTab::Waveform: waveform_settings_page(app, fonts); return;
        case SettingsTab::Terminal: terminal_settings_page(app, fonts); return;
        case SettingsTab::UpdatesAndAbout: updates_page(app, fonts); return;
        case SettingsTab::Advanced: advanced_page(app, fonts); return;
    }
}

}  // namespace qv::ui::pages::settings
