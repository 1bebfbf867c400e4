#pragma once
// The interface language choice: two radio buttons, each label in its own language.

#include "app/shared_services.h"

namespace qv::ui::widgets {

// True when either option was clicked (a menu holding it then closes).
bool language_selector(app::SharedServices& services);

}  // namespace qv::ui::widgets
