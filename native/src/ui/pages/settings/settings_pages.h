#pragma once
// One function per page of the Settings window, each drawing into the page area.

#include "app/main_app.h"
#include "app/view/settings_tabs.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::settings {

// The page of `tab`.
void settings_page(app::MainApp& app, app::view::SettingsTab tab, const shell::UiFonts& fonts);

void general_page(app::MainApp& app, const shell::UiFonts& fonts);
void capture_page(app::MainApp& app, const shell::UiFonts& fonts);
void waveform_settings_page(app::MainApp& app, const shell::UiFonts& fonts);
void terminal_settings_page(app::MainApp& app, const shell::UiFonts& fonts);
void updates_page(app::MainApp& app, const shell::UiFonts& fonts);
void advanced_page(app::MainApp& app, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::settings
