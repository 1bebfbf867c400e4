/*
 * Draws a setup step's buttons in a row and carries out the clicked one on the main application.
 * The view layer decides from the step, the busy flag and the adapter connection which buttons
 * exist and which are enabled; act maps the chosen action to a call.
 */
#include "ui/pages/setup/quick_actions_panel.h"

#include "app/view/quick_actions.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::pages::setup {
namespace {

// Environment Check just sets a window flag; the other actions call the application directly.
// There is no default case, so a new action does nothing until it gets one here.
void act(app::MainApp& app, app::view::QuickAction action) {
    using app::view::QuickAction;
    switch (action) {
        case QuickAction::DetectCables: app.rescan_usb_adapters(); break;
        case QuickAction::EnvironmentCheck: app.window.environment_window_open = true; break;
        case QuickAction::ImportBsdl: app.import_bsdl_dialog(); break;
        case QuickAction::ApplyLpf: app.import_pin_assignment_dialog(); break;
        case QuickAction::StartScan: app.start_scan(); break;
    }
}

}  // namespace

void quick_actions_panel(int step, app::MainApp& app, bool busy) {
    const auto buttons = app::view::quick_actions(step, busy, app.adapters.connected_adapter.has_value());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const auto& b = buttons[i];
        if (i > 0) ImGui::SameLine();
        ImGui::BeginDisabled(!b.enabled);
        // The index keeps IDs distinct even if two buttons share a label.
        const bool clicked = ImGui::Button((widgets::tr(b.label) + "##quick-" + std::to_string(i)).c_str());
        ImGui::EndDisabled();
        widgets::name_last_item("setup.quick." + std::string(b.label) + (b.enabled ? "" : ".disabled"));
        if (clicked && b.enabled) act(app, b.action);
    }
}

}  // namespace qv::ui::pages::setup
