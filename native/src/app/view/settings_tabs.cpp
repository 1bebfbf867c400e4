/*
 * Derives the settings page height: 600 gives 440, 400 gives 320.
 */
#include "app/view/settings_tabs.h"

#include <algorithm>

namespace qv::app::view {

float settings_page_height(float screen_height) { return std::clamp(screen_height - 160.0f, 320.0f, 560.0f); }

}  // namespace qv::app::view
