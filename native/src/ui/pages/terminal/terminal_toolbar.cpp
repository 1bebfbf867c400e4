// The Terminal toolbar: the port button with its port and baud popup, Connect or Disconnect, and
// on the right More, Clear, Log to file and Macro.
#include "ui/pages/terminal/terminal_page.h"

#include "app/view/icon_text.h"
#include "app/view/terminal_page.h"
#include "ui/pages/terminal/terminal_widgets.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "ui/widgets/text_colours.h"

#include <algorithm>

namespace qv::ui::pages::terminal {
namespace {

using app::LogLevel;

// Takes the message by value, so a literal or a freshly built string can be moved on to the log.
void push_log(app::SharedServices& services, LogLevel level, std::string message) {
    services.log(level, std::move(message));
}

// Writes the choice straight into the form, without connecting. Ports and rates both keep the
// popup open on a click, so the two can be set in one visit.
void port_and_baud_picker(app::TerminalController& terminal, app::SharedServices& services, const shell::UiFonts& fonts) {
    const auto& t = terminal.state();
    auto& form = terminal.form();
    widgets::coloured_text(hex_colour(widgets::kNoteGrey), widgets::tr("Serial port"));
    if (t.ports.empty()) widgets::coloured_text(hex_colour(widgets::kLabelGrey), widgets::tr("No serial ports found"));
    // The click is remembered and applied after the loop, so all rows of one pass are compared
    // with the same selection.
    std::optional<std::size_t> clicked;
    for (std::size_t i = 0; i < t.ports.size(); ++i) {
        // The rows share the label "##port"; the index on the ID stack is what tells them apart.
        ImGui::PushID(static_cast<int>(i));
        const bool selected = form.selected_index == i;
        // Noted before the Selectable moves the cursor. The row's text is drawn over it by hand,
        // because the name and the description use different fonts.
        const ImVec2 start = ImGui::GetCursorScreenPos();
        if (ImGui::Selectable("##port", selected, ImGuiSelectableFlags_DontClosePopups, ImVec2(0, ImGui::GetTextLineHeight() + 2))) clicked = i;
        widgets::name_last_item("terminal.port-row." + std::to_string(i));
        auto* draw = ImGui::GetWindowDrawList();
        draw->AddText(fonts.monospace, 12, ImVec2(start.x, start.y + 1), hex_colour(0xe3e3e3), t.ports[i].c_str());
        // Descriptions are a separate list, checked against its own length: a port without one
        // shows just its name.
        if (i < t.port_descriptions.size() && !t.port_descriptions[i].empty()) {
            const float name_w = fonts.monospace->CalcTextSizeA(12, 1e9f, 0, t.ports[i].c_str()).x;
            draw->AddText(fonts.body, 12, ImVec2(start.x + name_w + 12, start.y + 1), hex_colour(widgets::kLabelGrey), t.port_descriptions[i].c_str());
        }
        ImGui::PopID();
    }
    if (clicked) form.selected_index = clicked;
    if (icon_button("##refresh-ports", "terminal.refresh-ports", fonts, 0xE145, 13, widgets::tr("Refresh ports"))) {
        // Refreshing comes after the loop over the ports, so the list is not renewed while it is
        // being walked.
        const std::size_t found = terminal.refresh_ports();
        push_log(services, LogLevel::Info, "Detected " + std::to_string(found) + " serial port(s).");
    }
    ImGui::Separator();
    widgets::coloured_text(hex_colour(widgets::kNoteGrey), widgets::tr("Baud rate"));
    // The tighter spacing is for the grid of rates, four to a row, and is taken back after it.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
    if (ImGui::BeginTable("terminal-baud-rates", 4)) {
        for (std::uint32_t rate : app::view::kTerminalBaudRates) {
            ImGui::TableNextColumn();
            const std::string text = std::to_string(rate);
            if (ImGui::Selectable(text.c_str(), form.baud_rate == rate, ImGuiSelectableFlags_DontClosePopups)) form.baud_rate = rate;
            widgets::name_last_item("terminal.baud." + text);
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
}

// The empty item sets a minimum width of 300 for the popup. While connected, a note explains why
// the picker below is greyed out.
void serial_settings_popup(app::TerminalController& terminal, app::SharedServices& services, const shell::UiFonts& fonts) {
    ImGui::Dummy(ImVec2(300, 0));
    if (terminal.state().connected) {
        widgets::coloured_text(hex_colour(widgets::kLabelGrey), widgets::tr("Disconnect to change the port or the baud rate."));
        ImGui::Dummy(ImVec2(0, 4));
    }
    // Covers the refresh button too, so neither the selection nor the port list can be changed
    // from here during a connection. EndDisabled is needed even when the condition is false, as
    // BeginDisabled pushes either way.
    ImGui::BeginDisabled(terminal.state().connected);
    port_and_baud_picker(terminal, services, fonts);
    ImGui::EndDisabled();
}

// An invisible button takes the click, and its face is painted over it: dot, port name, baud rate
// and arrow. The draw calls add no items, so the hover checks still refer to the button.
void port_button(app::TerminalController& terminal, app::SharedServices& services, const shell::UiFonts& fonts) {
    const auto& t = terminal.state();
    const auto& form = terminal.form();
    // A selection can lie past the end of the port list, so having one is not enough to read a
    // name.
    const bool valid = form.selected_index && *form.selected_index < t.ports.size();
    const std::string label = valid ? app::view::terminal_port_label(t.ports[*form.selected_index]) : widgets::tr("No serial port");
    // The leading spaces keep the name clear of the dot, and the spaces after the baud rate leave
    // room for the arrow.
    const std::string name_part = "    " + label + "   ";
    const std::string baud_part = std::to_string(form.baud_rate) + "      ";
    // Measured with the fonts and sizes used for drawing below. If they differ, the baud rate no
    // longer starts where the name ends.
    const float name_w = fonts.body->CalcTextSizeA(13, 1e9f, 0, name_part.c_str()).x;
    const float baud_w = fonts.monospace->CalcTextSizeA(12, 1e9f, 0, baud_part.c_str()).x;
    // Text widths of 120 and 60 give 120 + 60 + 8 = 188; shorter texts are widened to 160.
    const ImVec2 size(std::max(name_w + baud_w + 8, 160.0f), std::max(24.0f, ImGui::GetFrameHeight()));
    if (ImGui::InvisibleButton("##terminal-port", size)) ImGui::OpenPopup("terminal-port-popup");
    widgets::name_last_item("terminal.port");
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    const float c = (a.y + b.y) * 0.5f;
    auto* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(a, b, ImGui::IsItemHovered() ? hex_colour(0x242424) : hex_colour(0x191919), 4);
    draw->AddRect(a, b, hex_colour(0x323232), 4, 0, 1.0f);
    // Text is placed by its top edge, so it is raised from the middle line by 0.6 of its size: 7.8
    // px for size 13.
    draw->AddText(fonts.body, 13, ImVec2(a.x + 4, c - 13 * 0.6f), hex_colour(0xe3e3e3), name_part.c_str());
    draw->AddText(fonts.monospace, 12, ImVec2(a.x + 4 + name_w, c - 12 * 0.6f), hex_colour(widgets::kLabelGrey), baud_part.c_str());
    draw->AddCircleFilled(ImVec2(a.x + 12, c), 4, t.connected ? hex_colour(0x34d399) : hex_colour(0x6b6b6b));
    // Two strokes meeting at 12 px from the right edge form the downward arrow.
    draw->AddLine(ImVec2(b.x - 16, c - 2), ImVec2(b.x - 12, c + 2), hex_colour(widgets::kLabelGrey), 1.5f);
    draw->AddLine(ImVec2(b.x - 12, c + 2), ImVec2(b.x - 8, c - 2), hex_colour(widgets::kLabelGrey), 1.5f);
    // The hover gives the port's name from the list, with its description on a second line if
    // there is one.
    if (form.selected_index) {
        std::string hover = *form.selected_index < t.ports.size() ? t.ports[*form.selected_index] : std::string();
        if (*form.selected_index < t.port_descriptions.size() && !t.port_descriptions[*form.selected_index].empty()) {
            hover += "\n" + t.port_descriptions[*form.selected_index];
        }
        item_hover_text(hover);
    } else {
        item_hover_text(widgets::tr("Choose a serial port"));
    }
    // Applies to the next window begun, so it stands directly before BeginPopup. The popup opens 2
    // px below the button, aligned with its left edge.
    ImGui::SetNextWindowPos(ImVec2(a.x, b.y + 2));
    if (ImGui::BeginPopup("terminal-port-popup")) {
        serial_settings_popup(terminal, services, fonts);
        ImGui::EndPopup();
    }
}

// One button for both directions. The connection state is read once at the top, so icon, label and
// action agree within the frame.
void connect_button(app::TerminalController& terminal, app::SharedServices& services, const shell::UiFonts& fonts) {
    const bool connected = terminal.state().connected;
    IconButtonLook look;
    // Disconnecting must stay possible without a selection, so a port is required just for
    // connecting.
    look.enabled = connected || terminal.form().selected_index.has_value();
    const bool clicked = icon_button("##terminal-connect", "terminal.connect", fonts, connected ? 0xE45D : 0xE37F, 14,
                                     widgets::tr(connected ? "Disconnect" : "Connect"), look);
    if (!look.enabled) item_hover_text(widgets::tr("Choose a serial port first."));
    if (!clicked) return;
    if (connected) {
        terminal.disconnect();
        push_log(services, LogLevel::Warning, "Terminal disconnected.");
        return;
    }
    // Connecting can fail, and the error text then goes to the activity log as it came; the button
    // shows the outcome from the state on a later frame.
    auto result = terminal.connect();
    if (result.ok()) {
        push_log(services, LogLevel::Success, "Terminal connected.");
    } else {
        push_log(services, LogLevel::Error, result.error());
    }
}

// The checkboxes write directly into the form: the output view reads show_timestamps when it draws
// its rows, so the switch also affects lines already received.
void terminal_options_menu(app::TerminalController& terminal, const shell::UiFonts& fonts) {
    const auto& t = terminal.state();
    auto& form = terminal.form();
    ImGui::Dummy(ImVec2(220, 0));
    ImGui::Checkbox(widgets::tr("Show timestamps").c_str(), &form.show_timestamps);
    ImGui::Checkbox(widgets::tr("Show what I send (local echo)").c_str(), &form.local_echo);
    ImGui::Separator();
    if (icon_button("##copy-output", "terminal.copy-output", fonts, 0xE09E, 13, widgets::tr("Copy all output"))) {
        ImGui::SetClipboardText(qv::terminal::terminal_all_text(t.screen).c_str());
    }
    if (icon_button("##clear-output-menu", "terminal.clear-menu", fonts, 0xE28F, 13, widgets::tr("Clear the output"))) {
        terminal.clear_output();
    }
}

// The action group, placed from the right end of the row.
void toolbar_actions(app::TerminalController& terminal, const shell::UiFonts& fonts) {
    const auto& t = terminal.state();
    auto& form = terminal.form();
    const float spacing = 6;
    // The label changes with the logging state, so it is chosen once and used for both measuring
    // and drawing. A different text in either place would shift the group off the right edge.
    const std::string log_label = widgets::tr(t.logging ? "Stop log" : "Log to file");
    const std::string macro_label = widgets::tr("Macro");
    // Four buttons and the three gaps between them: widths of 24, 24, 90 and 70 make 208 + 18 =
    // 226. A button added below must be added here as well.
    const float widths = icon_button_width(fonts, 0xE0B6, 14, "") + icon_button_width(fonts, 0xE28F, 14, "") +
                         icon_button_width(fonts, 0xE345, 14, log_label) + icon_button_width(fonts, 0xE45F, 14, macro_label) + 3 * spacing;
    const float right = ImGui::GetWindowContentRegionMax().x;
    ImGui::SameLine(std::max(right - widths, ImGui::GetCursorPosX()));

    IconButtonLook macro_look;
    macro_look.selected = terminal.form().show_macro_editor;
    macro_look.frame_always = false;
    if (icon_button("##terminal-macro", "terminal.macro", fonts, 0xE45F, 14, macro_label, macro_look)) {
        // terminal_page reads this flag after the toolbar is drawn, so the editor appears or goes
        // in the same frame.
        form.show_macro_editor = !form.show_macro_editor;
    }
    item_hover_text(widgets::tr("Show or hide the macro editor"));
    ImGui::SameLine(0, spacing);

    IconButtonLook log_look;
    log_look.selected = t.logging;
    log_look.glyph_colour = t.logging ? hex_colour(widgets::kErrorRed) : hex_colour(widgets::kLabelGrey);
    if (icon_button("##terminal-log", "terminal.log", fonts, 0xE345, 14, log_label, log_look)) {
        // Stopping is immediate, while starting goes through a dialog.
        if (t.logging) {
            terminal.stop_log();
        } else {
            terminal.start_log_dialog();
        }
    }
    // The path is tested before it is read, so logging without a path falls back to the general
    // hint.
    item_hover_text(t.logging && t.log_path ? t.log_path->string() : widgets::tr("Write everything received and sent to a file"));
    ImGui::SameLine(0, spacing);

    IconButtonLook quiet;
    quiet.frame_always = false;
    if (icon_button("##terminal-clear", "terminal.clear", fonts, 0xE28F, 14, "", quiet)) terminal.clear_output();
    item_hover_text(widgets::tr("Clear the output"));
    ImGui::SameLine(0, spacing);

    if (icon_button("##terminal-more", "terminal.more", fonts, 0xE0B6, 14, "", quiet)) ImGui::OpenPopup("terminal-more-popup");
    item_hover_text(widgets::tr("More"));
    // Runs each frame, not just on the click, and must use the same name as OpenPopup. EndPopup
    // belongs inside the branch, since it may be called only after BeginPopup returned true.
    if (ImGui::BeginPopup("terminal-more-popup")) {
        terminal_options_menu(terminal, fonts);
        ImGui::EndPopup();
    }
}

}  // namespace

// Draws from left to right, with the action group last because it is placed from the right edge.
// The horizontal spacing of 6 holds for the whole row, and the vertical one keeps the current
// style's value.
void terminal_toolbar(app::TerminalController& terminal, app::SharedServices& services, const shell::UiFonts& fonts) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, ImGui::GetStyle().ItemSpacing.y));
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 4);
    port_button(terminal, services, fonts);
    ImGui::SameLine();
    connect_button(terminal, services, fonts);
    toolbar_actions(terminal, fonts);
    ImGui::PopStyleVar();
}

}  // namespace qv::ui::pages::terminal
