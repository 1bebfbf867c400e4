// The skeleton of the main window: top toolbar, system log, activity bar, Details drawer or
// strip and the central page with its tab bar; and the Pins drawer handle.
#include "app/adapters/adapters_controller.h"
#include "app/agent/agent_controller.h"
#include "app/capture/capture_controller.h"
#include "app/compare/compare_controller.h"
#include "app/converter/converter_controller.h"
#include "app/cpu/cpu_controller.h"
#include "app/cpu_debug/cpu_debug_controller.h"
#include "app/mcu/mcu_debug_controller.h"
#include "app/model/model_controller.h"
#include "app/onboarding/onboarding_controller.h"
#include "app/packages/packages_controller.h"
#include "app/panels/panel_roads.h"
#include "app/panels/panel_sources.h"
#include "app/pins/pins_controller.h"
#include "app/recording/recording_controller.h"
#include "app/reports/reports_controller.h"
#include "app/settings/settings_controller.h"
#include "app/shared_services.h"
#include "app/terminal/terminal_controller.h"
#include "app/updater/updater_controller.h"
#include "app/waveform/waveform_report_controller.h"
#include "app/window/window_controller.h"
#include "app/workspace/workspace_controller.h"
#include "app/pins/bus_editor_frame.h"
#include "app/pins/pin_drawer_frame.h"
#include "app/view/edge_tab_label.h"
#include "app/view/icon_text.h"
#include "app/view/main_tab_bar.h"
#include "app/view/side_tabs.h"
#include "app/view/waveform_page.h"
#include "app/view/window_layout.h"
#include "model/bus_device.h"
#include "ui/pages/agent/agent_page.h"
#include "ui/pages/cpu/cpu_package_page.h"
#include "ui/pages/cpu_debug/cpu_debug_page.h"
#include "ui/pages/details/details_drawer.h"
#include "ui/pages/devices/device_page.h"
#include "ui/pages/devices/scan_review_window.h"
#include "ui/pages/compare/compare_window.h"
#include "ui/pages/converter/converter_window.h"
#include "ui/pages/extensions/extensions_window.h"
#include "ui/pages/log/system_log_panel.h"
#include "ui/pages/main_panels.h"
#include "ui/pages/mcu/mcu_page.h"
#include "ui/pages/pins/bus_view_menu.h"
#include "ui/pages/pins/chip_page.h"
#include "ui/pages/pins/pin_manager_drawer.h"
#include "ui/pages/pins/rename_pin_window.h"
#include "ui/pages/settings/settings_pages.h"
#include "ui/pages/settings/settings_window.h"
#include "ui/pages/setup/guide_card.h"
#include "ui/pages/setup/setup_guide_page.h"
#include "ui/pages/terminal/terminal_page.h"
#include "ui/pages/toolbar/top_toolbar.h"
#include "ui/pages/waveform_view/capture_status_row.h"
#include "ui/pages/waveform_view/waveform_body.h"
#include "ui/shell/style_setup.h"
#include "ui/widgets/text_colours.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "waveform/capture_status.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cctype>

namespace qv::ui::pages {
namespace {

// NoDecoration also removes ImGui's own resizing, so splitter() provides the edges that can be
// dragged. NoBringToFrontOnFocus keeps a clicked panel behind the floating windows.
constexpr ImGuiWindowFlags PANEL_FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                         ImGuiWindowFlags_NoScrollWithMouse;

// Runs `content` between Begin and End, with position and size set again in every frame. The
// rectangle from the layout therefore always decides, and a panel cannot keep a place of its own.
template <typename Content>
void panel(const char* id, const app::Rect& r, float padding, Content content) {
    ImGui::SetNextWindowPos(ImVec2(r.min_x, r.min_y));
    ImGui::SetNextWindowSize(ImVec2(r.width(), r.height()));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(padding, padding));
    // The panels tile the window, whose clear colour (grey 20) is their fill: a panel's own fill
    // is transparent, which ImGui skips while still drawing the border, and spares a window's
    // worth of blended pixels every frame. Windows begun inside a panel are filled grey 20.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
    ImGui::Begin(id, nullptr, PANEL_FLAGS);
    ImGui::PopStyleColor();
    ImGui::PushStyleColor(ImGuiCol_WindowBg, shell::grey(20));
    content();
    ImGui::PopStyleColor();
    ImGui::End();
    // Both style variables stay pushed while the content runs, so windows begun inside inherit
    // square corners and this padding.
    ImGui::PopStyleVar(2);
}

// A draggable edge; returns the drag distance of this frame along the axis.
float splitter(const char* id, ImVec2 pos, ImVec2 size, ImGuiMouseCursor cursor, bool vertical) {
    ImGui::SetCursorScreenPos(pos);
    // The edge lies in the panel's padding, which clips the panel's items: under its own clip
    // rectangle the whole strip takes the pointer.
    ImGui::PushClipRect(pos, ImVec2(pos.x + size.x, pos.y + size.y), false);
    ImGui::InvisibleButton(id, size);
    ImGui::PopClipRect();
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(cursor);
    // An item stays active from press to release, so a drag goes on when the pointer leaves the
    // narrow strip.
    if (!ImGui::IsItemActive()) return 0;
    // The sign is left to the caller. Panels dragged by their top or left edge subtract the
    // distance, because moving that edge up or left makes them larger; the Pins drawer adds it for
    // its right edge.
    return vertical ? ImGui::GetIO().MouseDelta.y : ImGui::GetIO().MouseDelta.x;
}

// Text drawn turned a quarter clockwise (read top to bottom), for the narrow Details strip.
void rotated_text(ImDrawList* draw, ImVec2 centre, ImU32 colour, const std::string& text) {
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    // Marks where this text's vertices begin, so the loop below turns these and leaves earlier
    // drawing in the same list alone.
    const int first = draw->VtxBuffer.Size;
    // Laid out horizontally first, away from the screen's edge so that no glyph is clipped,
    // then turned a quarter clockwise about its own centre (reading from top to bottom) and
    // moved into place.
    const ImVec2 layout_centre(size.x * 0.5f + 8.0f, size.y * 0.5f + 8.0f);
    draw->PushClipRectFullScreen();
    draw->AddText(ImVec2(8.0f, 8.0f), colour, text.c_str());
    draw->PopClipRect();
    for (int i = first; i < draw->VtxBuffer.Size; ++i) {
        ImVec2& p = draw->VtxBuffer[i].pos;
        const float dx = p.x - layout_centre.x, dy = p.y - layout_centre.y;
        // With y growing downwards, this is a clockwise quarter turn. A point 10 to the right of
        // the layout centre (dx 10, dy 0) lands 10 below `centre`, and a point 5 above it (dx 0,
        // dy -5) lands 5 to the right.
        p = ImVec2(centre.x - dy, centre.y + dx);
    }
}

// Upright lines, each centred on its own.
void stacked_text(ImDrawList* draw, ImVec2 centre, ImU32 colour, const std::string& text) {
    const float line_height = ImGui::GetTextLineHeight();
    // One line more than there are line breaks. For "A\nB" with a line height of 16 and a centre
    // at 100, the first line starts at 84.
    const auto lines = std::count(text.begin(), text.end(), '\n') + 1;
    float y = centre.y - line_height * static_cast<float>(lines) * 0.5f;
    // Without a further break, `end` is the text's size and the next start lies one past it, which
    // ends the loop. For "A\nB" the starts are 0 and 2, then 4 stops it. Empty text passes once
    // and draws nothing.
    for (std::size_t start = 0; start <= text.size(); y += line_height) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const char* first = text.c_str() + start;
        const float width = ImGui::CalcTextSize(first, text.c_str() + end).x;
        draw->AddText(ImVec2(centre.x - width * 0.5f, y), colour, first, text.c_str() + end);
        start = end + 1;
    }
}

// The bottom panel: the capture status row, and below it while the log drawer is open the
// log's headings and rows.
void system_log(app::PanelSources& app, const app::Rect& r, const shell::UiFonts& fonts) {
    float top = r.min_y;
    if (app.window.system_log_open()) {
        const float drag = splitter("system-log-resize", ImVec2(r.min_x, r.min_y), ImVec2(r.width(), 5),
                                    ImGuiMouseCursor_ResizeNS, true);
        // Dragging up gives a negative distance and so a taller log: 200 with a drag of -30
        // becomes 230 before clamping. The rectangle `r` was computed earlier, so the new height
        // shows in the next frame.
        app.window.set_system_log_height(app::view::clamp_system_log_height(app.window.system_log_height() - drag));
        top += 2;
    }
    ImGui::SetCursorScreenPos(ImVec2(r.min_x + 8, top + (app::view::SYSTEM_LOG_COLLAPSED_HEIGHT - ImGui::GetFrameHeight()) * 0.5f));
    // A long status text is cut 8 points before the panel's right edge and cannot run over the log
    // below.
    ImGui::PushClipRect(ImVec2(r.min_x, top), ImVec2(r.max_x - 8, top + app::view::SYSTEM_LOG_COLLAPSED_HEIGHT), true);
    waveform_view::capture_state_label({app.capture, app.adapters, app.recording, app.window, app.services}, fonts);
    ImGui::PopClipRect();
    // Opened by the row this frame: the body is laid out in the next, at its full height.
    if (!app.window.system_log_open() || r.height() <= app::view::SYSTEM_LOG_COLLAPSED_HEIGHT) return;

    ImGui::SetCursorScreenPos(ImVec2(r.min_x + 8, top + app::view::SYSTEM_LOG_COLLAPSED_HEIGHT));
    // BeginChild reads a height of 0 or less as "fill what is left", so the height is kept at 1 or
    // more.
    ImGui::BeginChild("system-log-body", ImVec2(r.width() - 16, std::max(1.0f, r.max_y - ImGui::GetCursorScreenPos().y - 4)), false);
    log::system_log_body(app.services, app.cpu, app.roads.cpu_package_context(), app.window, fonts);
    ImGui::EndChild();
}

// Draws one icon button per side tab. What a click does is decided by side_tab_after_click() from
// the tab's click rule and its state when it was drawn.
void activity_bar(app::PanelSources& app, const shell::UiFonts& fonts) {
    // Each side tab's open flag in the window, read and set through its pair of members.
    using Window = app::WindowController;
    struct Flag {
        bool (Window::*open)() const;
        void (Window::*set)(bool);
    };
    // Indexed together with side_tabs(): the order must be the same, and there must be an entry
    // for each tab. A tab added there needs its pair of members here, or the index would run past
    // the end.
    static constexpr Flag flags[] = {{&Window::pins_drawer_open, &Window::set_pins_drawer_open},
                                     {&Window::extensions_open, &Window::set_extensions_open},
                                     {&Window::system_log_open, &Window::set_system_log_open},
                                     {&Window::settings_open, &Window::set_settings_open}};
    Window& window = app.window;
    const auto tabs = app::view::side_tabs();
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const auto& tab = tabs[i];
        // Read once, so the colour, the name, the accent bar and the click rule agree on one state
        // even when the click changes it.
        const bool selected = (window.*flags[i].open)();
        const auto icon = app::view::icon_text(tab.glyph, 19);
        ImGui::PushFont(fonts.icon_font(icon.size));
        ImGui::PushStyleColor(ImGuiCol_Text, selected ? widgets::kTitleText : widgets::kLabelText);
        ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
        const bool clicked = ImGui::Button((icon.glyph + "##side-" + std::string(tab.label)).c_str(), ImVec2(44, 44));
        ImGui::PopStyleColor(2);
        ImGui::PopFont();
        std::string name = "side." + std::string(tab.label);
        // The parameter is unsigned char because tolower() is undefined for negative values, which
        // a plain char can hold.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        widgets::name_last_item(selected ? name + ".selected" : name);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", widgets::tr(tab.label).c_str());
        if (selected) {
            // The accent bar on the strip's left edge, centred on the button.
            const float left = ImGui::GetWindowPos().x;
            const float centre = (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) * 0.5f;
            ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(left, centre - 10), ImVec2(left + 2, centre + 10), widgets::kTitleText, 1);
        }
        // Acts after the item's rectangle and hover state have been used, so the button is drawn
        // in its old state for this frame.
        if (clicked) (window.*flags[i].set)(app::view::side_tab_after_click(tab.click, selected));
    }
}

// Draws a column of narrow tabs, one per details section. An invisible button takes the pointer
// first, then the background and the label are painted by hand over its rectangle, since ImGui has
// no button with turned text.
void details_strip(app::PanelSources& app, const app::Rect& r) {
    float y = r.min_y + 8;
    for (auto section : app::ALL_DETAILS_SECTIONS) {
        // The untranslated name serves the id and the GUI tests, so both stay the same in each
        // language; the translated label is what the user reads.
        const std::string name(app::details_section_name(section));
        const std::string label = widgets::tr(name);
        const app::view::EdgeTabLabel written = app::view::edge_tab_label(label);
        const float height = app::view::EDGE_TAB_HEIGHT;
        ImGui::SetCursorScreenPos(ImVec2(r.min_x + (r.width() - app::view::EDGE_TAB_WIDTH) * 0.5f, y));
        // The buttons share the id "details-section", and the pushed name is what tells them
        // apart.
        ImGui::PushID(name.c_str());
        const bool clicked = ImGui::InvisibleButton("details-section", ImVec2(app::view::EDGE_TAB_WIDTH, height));
        ImGui::PopID();
        std::string widget = "details.strip." + name;
        std::transform(widget.begin(), widget.end(), widget.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        widgets::name_last_item(widget);
        const bool hovered = ImGui::IsItemHovered();
        auto* draw = ImGui::GetWindowDrawList();
        draw->AddRectFilled(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), shell::grey_u32(hovered ? 50 : 28), 4);
        const ImVec2 centre((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) * 0.5f,
                            (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) * 0.5f);
        const ImU32 colour = hovered ? widgets::kTitleText : widgets::kLabelText;
        // edge_tab_label() chooses between text turned on its side and upright lines, and also
        // prepares the text for that choice.
        if (written.rotated)
            rotated_text(draw, centre, colour, written.text);
        else
            stacked_text(draw, centre, colour, written.text);
        if (hovered) ImGui::SetTooltip("%s", i18n::translate_fill(app.chinese(), "Open {name} details", {{"name", label}}).c_str());
        if (clicked) {
            app.window.open_details(section);
        }
        y += height + 6;
    }
}

void details_drawer(app::PanelSources& app, const app::Rect& r, const shell::UiFonts& fonts) {
    const float drag = splitter("details-resize", ImVec2(r.min_x, r.min_y), ImVec2(5, r.height()),
                                ImGuiMouseCursor_ResizeEW, false);
    // Written in every frame, even without a drag, so a stored width outside the limits is brought
    // back here. The drawer's movable edge is its left one, hence the minus.
    app.window.set_details_width(app::view::clamp_details_width(app.window.details_width() - drag));
    ImGui::SetCursorScreenPos(ImVec2(r.min_x + 10, r.min_y + 8));
    ImGui::BeginChild("details-drawer-body", ImVec2(r.width() - 18, r.height() - 14), false);
    bool close_requested = false;
    details::details_drawer_frame(app.window, app.capture, app.adapters, app.pins, app.agent, app.model.selected_device(), app.roads.busy(),
                                  app.chinese(), close_requested, fonts);
    ImGui::EndChild();
    // The flag is acted on after EndChild, so the drawer is drawn to its end before it closes.
    if (close_requested) app.window.close_details();
}

// "tab.waveform", "tab.cpu_debug": the GUI tests' name of a tab button.
std::string tab_widget_name(std::string_view label) {
    std::string name = "tab.";
    for (char c : label) name += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Chooses between the setup guide, the opening screen and the waveform body. The choice comes from
// the device id, the number of retained samples and the load job, and a guide asked for by the
// user can replace the body.
void waveform_page(app::PanelSources& app, app::FrameContext& ctx, const shell::UiFonts& fonts) {
    const model::JtagDevice& device = app.model.selected_device();
    const auto load = app.recording.load_job();
    const auto page = app::view::waveform_page_case(device.id, waveform::retained_sample_count(app.capture.waveform().history()), load);
    // Asked for from the Help menu, the guide stands in for the waveform until it is closed.
    if (app.window.setup_guide_requested() && page != app::view::WaveformPageCase::Opening) {
        if (ImGui::Button((widgets::tr("Close") + "##close-setup-guide").c_str())) app.window.set_setup_guide_requested(false);
        widgets::name_last_item("setup.close");
        // Reads the flag again because the Close button may just have cleared it. If so, the code
        // goes on to the switch and the body appears in the same frame. On the Setup page the
        // guide is drawn either way, so a click on Close leaves no empty frame.
        if (app.window.setup_guide_requested() || page == app::view::WaveformPageCase::Setup) {
            app::MenuActions menu = app.roads.menu();
            setup::setup_guide_page(menu, app.adapters, app.onboarding, app.roads.busy(), [&app] { app.roads.request_recording_load(); }, fonts);
            return;
        }
    }
    switch (page) {
        case app::view::WaveformPageCase::Setup: {
            app::MenuActions menu = app.roads.menu();
            setup::setup_guide_page(menu, app.adapters, app.onboarding, app.roads.busy(), [&app] { app.roads.request_recording_load(); }, fonts);
            return;
        }
        case app::view::WaveformPageCase::Opening: {
            // Needs a load job, since `load` is dereferenced without a test; waveform_page_case()
            // must return Opening only when there is one.
            const auto screen = app::view::opening_screen(*load);
            ImGui::Dummy(ImVec2(0, 40));
            waveform_view::waveform_opening_screen(screen.file, widgets::kTitleText, screen.fraction, fonts);
            return;
        }
        case app::view::WaveformPageCase::Body:
            break;
    }
    // Copies: the body may change the device list while it draws (pin renames, selection).
    const std::vector<model::Pin> pins = device.pins;
    // Only the selected device's Buses: another device's members would land on this device's pins.
    const std::vector<model::BusGroup> buses = model::buses_of_device(app.pins.state().bus_groups, device);
    // The child does not scroll itself, so its window rectangle is the visible waveform area.
    ImGui::BeginChild("waveform-body", ImVec2(0, 0), false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    const ImVec2 min = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    // Looks up the selected device when it is called, not when it is made, because the selection
    // may change while the body draws.
    const auto bus_view_entry = [&app] {
        ui::pages::pins::bus_view_menu_entry(app.pins, app.model.selected_device(),
                                             app::bus_menu_enabled(app.recording.save_pending(), app.recording.load_pending()));
    };
    waveform_view::waveform_body(app.capture, pins, buses, bus_view_entry, ctx, fonts);
    ImGui::EndChild();
    // Stored after the body is drawn, from the position and size read inside the child.
    app.window.set_waveform_panel_rect(app::Rect{min.x, min.y, min.x + size.x, min.y + size.y});
    widgets::name_rect("waveform.body", min, ImVec2(min.x + size.x, min.y + size.y));
}

// Draws the tab bar and then the page of the current tab. The tab is read from the window
// controller after the bar, so a click changes the page in the same frame.
void central_page(app::PanelSources& app, app::FrameContext& ctx, const shell::UiFonts& fonts) {
    // The flags are passed by position: CPU boundary I/O, MCU debug, CPU debug. Swapping two of
    // them would show the wrong tab for an installed package.
    const auto tabs = app::view::visible_main_tabs(
        {app.packages.installed(app::FeaturePackageId::CpuBoundaryIo), app.packages.installed(app::FeaturePackageId::McuDebug), app.packages.installed(app::FeaturePackageId::CpuDebug)});
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        if (i > 0) ImGui::SameLine();
        // The tab's number is part of the id, so two tabs that share a translated label still
        // differ.
        const std::string label = widgets::tr(tabs[i].label) + "##tab-" + std::to_string(static_cast<int>(tabs[i].tab));
        const bool selected = app.window.central_tab() == tabs[i].tab;
        // The text width plus 16 points, so a tab grows with its translation.
        const ImVec2 size(ImGui::CalcTextSize(widgets::tr(tabs[i].label).c_str()).x + 16, 24);
        ImGui::PushStyleColor(ImGuiCol_Header, shell::grey(57));
        if (ImGui::Selectable(label.c_str(), selected, 0, size)) app.window.show_tab(tabs[i].tab);
        ImGui::PopStyleColor();
        // Uses the untranslated label, so the name does not depend on the language.
        widgets::name_last_item(tab_widget_name(tabs[i].label));
        if (selected) {
            ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), shell::grey_u32(92), 4);
        }
    }
    // Without tabs the last item would be something else, and its rectangle would give a wrong
    // free area.
    if (!tabs.empty()) {
        const ImVec2 last_min = ImGui::GetItemRectMin(), last_max = ImGui::GetItemRectMax();
        const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
        // The free part of the tab row, from 16 points after the last tab to the right edge of the
        // content, left for other code to draw in.
        app.window.layout_rects().tab_row_free = app::Rect{last_max.x + 16, last_min.y, right, last_max.y};
    }
    ImGui::Separator();
    setup::docked_guide_card(app.onboarding, ctx, fonts);
    // Each test reads the tab again. If a page switches tabs while it draws, a page further down
    // this list can still be drawn in the same frame.
    if (app.window.central_tab() == app::CentralTab::Waveform) waveform_page(app, ctx, fonts);
    if (app.window.central_tab() == app::CentralTab::Terminal) terminal::terminal_page(app.terminal, app.services, fonts);
    if (app.window.central_tab() == app::CentralTab::Chip)
        pins::chip_package_view(app.pins, app.window, app.model.selected_device(), app.capture,
                                app.recording.replay_file_name(), app.chinese(), fonts);
    if (app.window.central_tab() == app::CentralTab::Device)
        devices::device_page(app.model.selected_device(), app.model.devices(), app.adapters, app.capture, app.reports, app.roads.capture_roads(), app.roads.busy(), app.chinese(), fonts);
    if (app.window.central_tab() == app::CentralTab::Agent) agent::agent_page(app.agent, app.chinese(), ctx, fonts);
    if (app.window.central_tab() == app::CentralTab::Mcu) mcu::mcu_tab(app.mcu_debug, fonts);
    if (app.window.central_tab() == app::CentralTab::Cpu) {
        const auto& pending = app.waveform_report.pending();
        const auto cable = app.roads.cpu_cable();
        // The page returns its panel rectangle, which the waveform report keeps. The flag passed
        // in is true only while a pending report targets this page, and `pending` is tested before
        // its target is read.
        app.waveform_report.set_cpu_package_panel_rect(
            cpu::cpu_package_page(app.cpu, app.roads.cpu_package_context(), *cable,
                                  pending && pending->target == qv::agent::WaveformTarget::CpuPackage, ctx, fonts));
    }
    if (app.window.central_tab() == app::CentralTab::CpuDebug) cpu_debug::cpu_debug_tab(app.cpu_debug, fonts);
}

}  // namespace

// Gathers the window's state, computes the rectangles once, draws the panels into them and then
// the floating windows. Drags and clicks during drawing change the stored state but not these
// rectangles, so the layout follows one frame later.
void draw_main_window_panels(app::PanelSources& app, app::FrameContext& ctx, const shell::UiFonts& fonts) {
    app::view::SkeletonInputs in;
    in.screen = ctx.screen_rect();
    in.system_log_open = app.window.system_log_open();
    in.system_log_height = app.window.system_log_height();
    in.details_open = app.window.details_open();
    in.details_width = app.window.details_width();
    // The CPU tab hides the Pins drawer without clearing its flag, so the drawer comes back when
    // another tab is chosen.
    const bool pins_drawer = app.window.pins_drawer_open() && app.window.central_tab() != app::CentralTab::Cpu;
    const float details_width = in.details_open ? app::view::clamp_details_width(in.details_width) : app::view::DETAILS_STRIP_WIDTH;
    // The width that remains for the drawer and the central page together. The same value limits
    // the drawer here and after a drag, so both clamps agree.
    const float drawer_room = in.screen.width() - app::view::ACTIVITY_BAR_WIDTH - details_width;
    if (pins_drawer) in.pins_drawer_width = app::clamp_pin_drawer_width(app.pins.state().drawer.width, drawer_room);
    const auto r = app::view::skeleton_rects(in);

    panel("native-top-toolbar", r.top_toolbar, 8, [&] {
        // A local that lives until toolbar_row() returns.
        app::MenuActions menu = app.roads.menu();
        toolbar::toolbar_row({menu, app.window, app.services, app.model, app.adapters, app.capture, app.roads.capture_roads(),
                              app.onboarding, [&app](std::size_t index) { app.roads.choose_device(index); },
                              [&app] {
                                  pins::bus_view_menu_entry(app.pins, app.model.selected_device(),
                                                            app::bus_menu_enabled(app.recording.save_pending(),
                                                                                  app.recording.load_pending()));
                              }},
                             fonts);
    });
    panel("native-system-log", r.system_log, 4, [&] { system_log(app, r.system_log, fonts); });
    // The rectangles are published in the window controller next to each panel, so other code can
    // find where a panel was drawn.
    app.window.layout_rects().system_log = r.system_log;
    panel("native-activity-bar", r.activity_bar, 4, [&] { activity_bar(app, fonts); });
    app.window.layout_rects().activity_bar = r.activity_bar;
    // The open drawer and the closed strip share one rectangle, whose width was chosen above from
    // the open flag.
    if (app.window.details_open()) {
        panel("native-detail-drawer", r.details, 0, [&] { details_drawer(app, r.details, fonts); });
    } else {
        panel("native-detail-strip", r.details, 0, [&] { details_strip(app, r.details); });
    }
    app.window.layout_rects().details = r.details;
    if (r.pins_drawer) {
        // A copy, so the lambda works with a plain rectangle and not with the optional.
        const app::Rect drawer = *r.pins_drawer;
        panel("native-pin-manager", drawer, 8, [&] {
            pins::pin_manager_drawer(app.pins, app.capture, app.window, app.recording, app.model.selected_device(), ctx,
                                     fonts);
            // The drawer's right edge resizes it.
            const float drag = splitter("pin-manager-resize", ImVec2(drawer.max_x - 6, drawer.min_y), ImVec2(5, drawer.height()),
                                        ImGuiMouseCursor_ResizeEW, false);
            // The drag is added to the width on screen and not to the stored one. If 900 is stored
            // but 600 was shown, a drag of -10 gives 590 at once, with no dead stretch to cross
            // first.
            app.pins.drawer().width = app::clamp_pin_drawer_width(in.pins_drawer_width + drag, drawer_room);
        });
        app.window.layout_rects().pins_drawer = drawer;
    }
    panel("native-central-panel", r.central, app::view::CENTRAL_PANEL_MARGIN, [&] { central_page(app, ctx, fonts); });
    {
        // The rename clears the proof check; it works on a copy that is then put back.
        auto validation = app.capture.waveform_validation();
        pins::rename_pin_window(app.pins, app.model.selected_device().pins, validation);
        // Writes back only when the window emptied the copy while the controller still holds a
        // result. In other frames the stored validation is left untouched.
        if (!validation && app.capture.waveform_validation()) app.capture.set_waveform_validation(std::nullopt);
    }
    devices::scan_review_window(app.capture, app.roads.capture_roads(), app.chinese());
    // The settings window picks the tab and calls back to have its page drawn, so the page's many
    // controllers are needed here and not in the window.
    settings::settings_window(app.settings, app.window,
                              [&](app::view::SettingsTab tab) {
                                  settings::settings_page({app.services, app.workspace, app.capture, app.model, app.terminal,
                                                           app.updater, app.settings, app.reports},
                                                          tab, fonts);
                              });
    if (app.window.extensions_open()) {
        const auto package_roads = app.roads.package_roads();
        const auto agent_note = [&](bool& open_agent_tab) { agent::agent_mcp_package_note(app.agent, open_agent_tab, fonts); };
        const auto outcome =
            extensions::extensions_window(app.packages, *package_roads, app.agent.running(), app.chinese(), agent_note, fonts);
        // The tab changes after the central panel was drawn, so the new page appears in the next
        // frame.
        if (outcome.tab) app.window.show_tab(*outcome.tab);
        app.window.set_extensions_open(outcome.window_open);
    }
    compare::compare_window(app.compare, ctx, fonts);
    converter::converter_window(app.converter, app.capture.waveform(), app.chinese(), fonts);
    // The current-view export reports its own outcome in the log; the status line stays.
    const app::LegacyExports exports = app.converter.take_legacy_exports();
    if (exports.csv) app.roads.export_waveform_dialog(false);
    if (exports.vcd) app.roads.export_waveform_dialog(true);
}

// Draws the small handle that shows or hides the Pins drawer, as a window of its own at the given
// rectangle. The window has no background, so its look comes from the shapes drawn below.
void draw_pins_drawer_handle(app::PanelSources& app, app::Rect r, const shell::UiFonts& fonts) {
    ImGui::SetNextWindowPos(ImVec2(r.min_x, r.min_y));
    ImGui::SetNextWindowSize(ImVec2(r.width(), r.height()));
    // Without padding the button starts at the window's corner, so the whole handle takes the
    // click.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    // Part of the panels' layer: a click never lifts it over a floating window.
    ImGui::Begin("pin-drawer-handle", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus);
    const bool clicked = ImGui::InvisibleButton("pin-drawer-handle-button", ImVec2(r.width(), r.height()));
    const bool hovered = ImGui::IsItemHovered();
    auto* draw = ImGui::GetWindowDrawList();
    const ImVec2 a(r.min_x, r.min_y), b(r.max_x, r.max_y);
    // Under the pointer the fill gets darker and the outline much brighter, so the handle stands
    // out by its edge.
    draw->AddRectFilled(a, b, hovered ? shell::grey_u32(28) : shell::grey_u32(43), 4);
    draw->AddRect(a, b, hovered ? shell::grey_u32(227) : shell::grey_u32(50), 4, 0, 1.0f);
    const auto icon = app::view::icon_text(app.window.pins_drawer_open() ? 0xE06E : 0xE06F, 13);
    ImFont* font = fonts.icon_font(icon.size);
    // Measured with the icon font itself, which is not the current font. The huge maximum width
    // and the wrap width of 0 mean that nothing is cut or wrapped.
    const ImVec2 size = font->CalcTextSizeA(icon.size, 1e9f, 0, icon.glyph.c_str());
    // Centres the glyph in the handle. From x 10 to 24 with a glyph 12 wide, (10 + 24 - 12) * 0.5
    // gives 11, which leaves 1 point on each side.
    draw->AddText(font, icon.size, ImVec2((a.x + b.x - size.x) * 0.5f, (a.y + b.y - size.y) * 0.5f),
                  hovered ? widgets::kTitleText : widgets::kLabelText, icon.glyph.c_str());
    if (hovered) {
        ImGui::SetTooltip("%s", widgets::tr(app.window.pins_drawer_open() ? "Hide the Pins drawer" : "Show the Pins drawer").c_str());
    }
    // Toggled last, so the icon and the tooltip of this frame both show the state before the
    // click.
    if (clicked) app.window.set_pins_drawer_open(!app.window.pins_drawer_open());
    ImGui::End();
    ImGui::PopStyleVar();
}

}  // namespace qv::ui::pages
