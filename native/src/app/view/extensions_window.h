#pragma once
// The Extensions window's rules: the list's height, the card's text column, the state label of
// an installed package, and what the three open-a-tab requests do after the window.

#include "app/packages/packages_state.h"
#include "app/window/ui_enums.h"

#include <optional>
#include <string_view>

namespace qv::app::view {

inline constexpr float EXTENSIONS_WINDOW_WIDTH = 620;
inline constexpr float PACKAGE_BUTTON_ROW_WIDTH = 230;
inline constexpr float PACKAGE_TEXT_MIN_WIDTH = 160;
inline constexpr float PACKAGE_CARD_GAP = 8;

struct ExtensionsListHeight {
    float max = 0;
    float min_while_scrolling = 0;
};

// H is the height of the window's content area.
ExtensionsListHeight extensions_list_height(float content_height);
float package_text_width(float available, float button_row);
// The allowance of a card whose button row is measured: never below the fixed one.
float measured_button_row(std::optional<float> remembered);

struct PackageStateLabel {
    std::string_view text;  // English, shown through translate
    bool good = true;       // light green, else light red
};
PackageStateLabel package_state_label(FeaturePackageId id, bool agent_bridge_running);

// Raised by the catalogue in one frame.
struct ExtensionsRequests {
    bool open_agent_tab = false;
    bool open_mcu_tab = false;
    bool open_cpu_debug_tab = false;
};

struct ExtensionsOutcome {
    std::optional<CentralTab> tab;  // the tab to select
    bool window_open = false;
};

// Agent, then MCU, then CPU Debug: a later request overrides an earlier one; any request
// closes the window, otherwise its close button decides.
ExtensionsOutcome extensions_outcome(const ExtensionsRequests& requests, bool still_open);

}  // namespace qv::app::view
