#pragma once
// The Extensions window: the package catalogue with one card per feature package.

#include "app/packages/package_roads.h"
#include "app/packages/packages_controller.h"
#include "app/view/extensions_window.h"
#include "ui/shell/font_setup.h"

#include <functional>

namespace qv::ui::pages::extensions {

// The Agent MCP card's note, drawn inside its card; it sets its argument when it asks for the
// Agent tab.
using AgentNote = std::function<void(bool& open_agent_tab)>;

// Drawn while the side strip's Extensions button holds it open. The outcome says whether it
// stays open and which tab an open-a-tab request selects (it closes in the same frame).
app::view::ExtensionsOutcome extensions_window(app::PackagesController& packages, app::PackageRoads& roads, bool agent_running,
                                              bool chinese, const AgentNote& agent_note, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::extensions
