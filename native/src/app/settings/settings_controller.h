#pragma once
// The Settings window's own side: the page it shows (kept in memory only, so the window reopens
// on the page shown last) and saving the third-party notices.

#include "app/controller.h"
#include "app/settings/settings_state.h"
#include "app/shared_services.h"

#include <string_view>

namespace qv::app {

class SettingsController final : public Controller {
public:
    explicit SettingsController(SharedServices& services) : services_(services) {}

    view::SettingsTab tab() const { return state_.tab; }
    void show_tab(view::SettingsTab tab) { state_.tab = tab; }

    // Asks where to save `notices` ("THIRD-PARTY-NOTICES.txt", a Text filter) and writes them byte
    // for byte; the outcome goes to the activity log. A cancelled dialog does nothing.
    void save_third_party_notices(std::string_view notices);

private:
    SharedServices& services_;
    SettingsState state_;
};

}  // namespace qv::app
