/*
 * Draws four flat title buttons in a row, each with its own popup, and routes the chosen entries
 * to the menu actions or the window controller. One snapshot of the inputs is taken per frame and
 * decides the entries and enabled states of all four. File, Measure and Help build their lists
 * from view functions and share one drawing routine, while View is written out by hand because its
 * entries toggle window state. The File menu also records a rectangle for the setup guide, an
 * entry if possible and otherwise its title button, and leaves a target that is already set alone.
 */
#include "ui/pages/toolbar/main_menu.h"

#include "app/view/main_menu.h"
#include "ui/widgets/language_selector.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

#include <optional>

namespace qv::ui::pages::toolbar {
namespace {

using app::view::MenuAction;
using app::view::MenuEntry;

// Screen coordinates of the most recent item; drawing anything else first changes the answer.
app::Rect last_item_rect() {
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    return {a.x, a.y, b.x, b.y};
}

// One menu button with its popup; true while the popup is open (end it with EndPopup).
bool menu_button(const char* label, const char* id, const char* widget) {
    // Flat like a menu bar's titles until hovered.
    ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
    // Three things are pushed around the button in effect, colour and border, and both are popped
    // before BeginPopup so the popup's own entries keep the normal style.
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
    if (ImGui::Button((widgets::tr(label) + "##" + id).c_str())) ImGui::OpenPopup(id);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    // The name has to be given before BeginPopup, which can make another item the last one.
    widgets::name_last_item(widget);
    // The list hangs under its title, never over the neighbouring titles.
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y + 2));
    // Opening one menu closes any other: they are popups of the same level.
    return ImGui::BeginPopup(id);
}

// The entries of a menu; the chosen one runs after the menu has been closed.
void menu_entries(app::MenuActions& menu, app::WindowController& window, const std::vector<MenuEntry>& entries,
                  std::optional<MenuAction> spotlight = std::nullopt) {
    // Remembered rather than run inside the loop, so every entry of this frame is drawn and named
    // from the same state before the action changes anything.
    std::optional<MenuAction> chosen;
    for (const auto& entry : entries) {
        if (entry.action == MenuAction::Separator) {
            ImGui::Separator();
            continue;
        }
        const std::string label = widgets::tr(entry.label) + "##" + std::string(entry.widget);
        if (ImGui::MenuItem(label.c_str(), nullptr, false, entry.enabled)) chosen = entry.action;
        widgets::name_last_item(entry.widget);
        // Publishes the enabled state as 1 or 0 beside the entry's name.
        widgets::name_value(std::string(entry.widget) + ".enabled", entry.enabled ? 1 : 0);
        if (!entry.tooltip.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
            // Built by hand instead of with SetTooltip, because the tooltip window's position and
            // size can only be read between Begin and End.
            ImGui::BeginTooltip();
            widgets::text_view(widgets::tr(entry.tooltip));
            const ImVec2 min = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
            widgets::name_rect(std::string(entry.widget) + ".tooltip", min, ImVec2(min.x + size.x, min.y + size.y));
            ImGui::EndTooltip();
        }
        // The first target recorded stays. Without a spotlight the optional is empty and equals no
        // action, so nothing is recorded.
        if (spotlight == entry.action && !window.layout_rects().guide_target) window.layout_rects().guide_target = last_item_rect();
    }
    if (!chosen) return;
    ImGui::CloseCurrentPopup();
    menu.run(*chosen);
}

// Entries come first: if the popup is open and holds the spotlit entry, that entry becomes the
// target and the button check below finds the place taken.
void file_menu(app::MenuActions& menu, app::WindowController& window, const app::view::MenuInputs& in,
               backends::SetupProgress stage) {
    const bool open = menu_button("File", "menu-file-popup", "menu.file");
    const app::Rect button = last_item_rect();
    if (open) {
        menu_entries(menu, window, app::view::file_menu_entries(in), app::view::file_menu_spotlight(stage));
        ImGui::EndPopup();
    }
    // The closed menu's button is the guide's target while its entries are not on screen.
    if (!window.layout_rects().guide_target && app::view::file_button_is_spotlight(stage)) {
        window.layout_rects().guide_target = button;
    }
}

void view_menu(app::WindowController& window, app::SharedServices& services, const app::view::MenuInputs& in,
               const std::function<void()>& bus_view_entry) {
    if (!menu_button("View", "menu-view-popup", "menu.view")) return;
    // MenuItem flips this local copy, and the window is told only on activation. The same pattern
    // serves the Logs entry.
    bool pins_drawer = window.pins_drawer_open();
    if (ImGui::MenuItem((widgets::tr("Pin panel") + "##view-pin-panel").c_str(), nullptr, &pins_drawer)) window.set_pins_drawer_open(pins_drawer);
    widgets::name_last_item("menu.view.pin_panel");
    bool logs = window.system_log_open();
    if (ImGui::MenuItem((widgets::tr("Logs") + "##view-logs").c_str(), nullptr, &logs)) window.set_system_log_open(logs);
    widgets::name_last_item("menu.view.logs");
    // With "###" the ImGui id comes from the part after it alone, so the submenu keeps its
    // identity when the translated title changes. The "##" labels elsewhere hash the visible text
    // too.
    const bool language_open = ImGui::BeginMenu((widgets::tr("Language") + "###view-language").c_str());
    widgets::name_last_item("menu.view.language");
    if (language_open) {
        // A click closes the menus like any other entry's; the next frame is in the new language.
        if (widgets::language_selector(services)) ImGui::CloseCurrentPopup();
        ImGui::EndMenu();
    }
    ImGui::Separator();
    // Disables whatever the callback draws, so the page supplying the submenu need not know the
    // rule.
    ImGui::BeginDisabled(!app::view::bus_view_enabled(in));
    bus_view_entry();
    ImGui::EndDisabled();
    ImGui::EndPopup();
}

void measure_menu(app::MenuActions& menu, app::WindowController& window, const app::view::MenuInputs& in) {
    // The block spans the popup as well as the title, so an already open menu greys out if
    // measuring stops being allowed.
    ImGui::BeginDisabled(!app::view::measure_menu_enabled(in));
    const bool open = menu_button("Measure", "menu-measure-popup", "menu.measure");
    // Shown whether or not the title is enabled, but not while its menu is open.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled) && !open) {
        ImGui::SetTooltip("%s", widgets::tr(app::view::MEASURE_MENU_TOOLTIP).c_str());
    }
    if (open) {
        menu_entries(menu, window, app::view::measure_menu_entries(in));
        ImGui::EndPopup();
    }
    ImGui::EndDisabled();
}

void help_menu(app::MenuActions& menu, app::WindowController& window, const app::view::MenuInputs& in) {
    if (!menu_button("Help", "menu-help-popup", "menu.help")) return;
    menu_entries(menu, window, app::view::help_menu_entries(in));
    ImGui::EndPopup();
}

}  // namespace

void main_menu(app::MenuActions& menu, app::WindowController& window, app::SharedServices& services,
               const std::function<void()>& bus_view_entry) {
    // Taken once, before any entry can run an action, so the later menus still judge the state the
    // frame began with.
    const auto in = menu.menu_inputs();
    file_menu(menu, window, in, menu.setup_stage());
    ImGui::SameLine(0, 2);
    view_menu(window, services, in, bus_view_entry);
    ImGui::SameLine(0, 2);
    measure_menu(menu, window, in);
    ImGui::SameLine(0, 2);
    help_menu(menu, window, in);
    widgets::name_value("ui.language", static_cast<double>(services.language()));
}

}  // namespace qv::ui::pages::toolbar
