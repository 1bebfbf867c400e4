#pragma once
// The open-source notices: the fonts' and icons' licences, and the third-party notices text with
// its Save button, drawn only where the view is scrolled to.

#include "app/settings/settings_controller.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::settings {

void fonts_and_icons_section(const shell::UiFonts& fonts);
void third_party_notices_section(app::SettingsController& settings, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::settings
