#pragma once
// The Settings window's own state: which page it shows. Kept in memory only, so the window
// reopens on the page shown last.

#include "app/view/settings_tabs.h"

namespace qv::app {

struct SettingsState {
    view::SettingsTab tab = view::SettingsTab::General;
};

}  // namespace qv::app
