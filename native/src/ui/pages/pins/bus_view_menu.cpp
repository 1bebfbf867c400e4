/*
 * Draws the Bus View submenu and passes its choices to the Bus editor. The entry function applies
 * the enabling gate and runs the menu body only while the submenu is open; the body then starts a
 * new Bus for the selected device or opens an existing one by index.
 */
#include "ui/pages/pins/bus_view_menu.h"

#include "app/pins/bus_editor.h"
#include "app/pins/bus_editor_frame.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/user_text_selectable.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::pages::pins {
namespace {

void bus_menu(app::MainApp& app) {
    auto& editor = app.pins().bus_editor();
    if (ImGui::Selectable((widgets::tr("New Bus…") + "##bus-menu-new").c_str())) {
        app::open_new_bus(editor, app.model().selected_device());
    }
    widgets::name_last_item("bus_menu.new");
    const auto entries = app::edit_bus_entries(app.pins().state().bus_groups, app.model().selected_device());
    // With no Bus to edit, the nested submenu is left out rather than shown empty.
    if (entries.empty()) return;
    // Only the part from ### on forms the ImGui ID, so a change of language keeps the submenu's
    // identity.
    const bool edit_open = ImGui::BeginMenu((widgets::tr("Edit Bus") + "###bus-menu-edit").c_str());
    widgets::name_last_item("bus_menu.edit");
    if (!edit_open) return;
    for (const auto& entry : entries) {
        // Two Buses may share a name, so the index makes the ID: index 2 gives "bus-menu-edit-2".
        const std::string id = "bus-menu-edit-" + std::to_string(entry.index);
        if (widgets::user_text_selectable(id, entry.name + "…", false)) {
            app::open_bus_for_edit(editor, app.pins().state().bus_groups, entry.index);
            ImGui::CloseCurrentPopup();
        }
        widgets::name_last_item("bus_menu.edit." + std::to_string(entry.index));
    }
    ImGui::EndMenu();
}

}  // namespace

void bus_view_menu_entry(app::MainApp& app) {
    const bool open = ImGui::BeginMenu((widgets::tr("Bus View") + "###bus-view-menu").c_str(), app::bus_menu_enabled(app));
    widgets::name_last_item("bus_menu");
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled) && !open) {
        ImGui::SetTooltip("%s", widgets::tr("Combine ordered pins into Bus waveform rows; saved with the project").c_str());
    }
    if (!open) return;
    bus_menu(app);
    ImGui::EndMenu();
}

}  // namespace qv::ui::pages::pins
