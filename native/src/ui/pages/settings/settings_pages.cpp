// The Settings window's page for a tab.
#include "ui/pages/settings/settings_pages.h"

namespace qv::ui::pages::settings {

// Chooses the page for a tab and hands it just the controllers it uses.
void settings_page(const SettingsPageParts& parts, app::view::SettingsTab tab, const shell::UiFonts& fonts) {
    using app::view::SettingsTab;
    // There is no default case, so a compiler can warn when a new tab has no page. A value outside
    // the listed tabs draws nothing.
    switch (tab) {
        case SettingsTab::General: general_page(parts.services, parts.workspace, fonts); return;
        case SettingsTab::Capture: capture_page(parts.capture, fonts); return;
        // The language flag is read at each call, so the page gets the current language.
        case SettingsTab::Waveform: waveform_settings_page(parts.capture, parts.model, parts.services.chinese(), fonts); return;
        case SettingsTab::Terminal: terminal_settings_page(parts.terminal, fonts); return;
        case SettingsTab::UpdatesAndAbout: updates_page(parts.updater, parts.settings, parts.services.chinese(), fonts); return;
        case SettingsTab::Advanced: advanced_page(parts.reports, fonts); return;
    }
}

}  // namespace qv::ui::pages::settings
