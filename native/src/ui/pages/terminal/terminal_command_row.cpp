// The command row: the prompt and the command line with its history keys, the line ending, Send
// and the byte counters.
#include "ui/pages/terminal/terminal_page.h"

#include "app/view/icon_text.h"
#include "app/view/terminal_page.h"
#include "i18n/translate.h"
#include "ui/pages/terminal/terminal_widgets.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "ui/widgets/text_colours.h"

#include <algorithm>
#include <utility>

namespace qv::ui::pages::terminal {
namespace {

std::string ending_label(qv::terminal::LineEnding ending) {
    const std::string_view label = qv::terminal::line_ending_label(ending);
    return ending == qv::terminal::LineEnding::None ? widgets::tr(label) : std::string(label);
}

void line_ending_menu(app::TerminalForm& form) {
    ImGui::SetNextItemWidth(64);
    if (ImGui::BeginCombo("##terminal-line-ending", ending_label(form.line_ending).c_str(), ImGuiComboFlags_NoArrowButton)) {
        for (auto ending : qv::terminal::kLineEndings) {
            if (ImGui::Selectable(ending_label(ending).c_str(), ending == form.line_ending)) form.line_ending = ending;
        }
        ImGui::EndCombo();
    }
    widgets::name_last_item("terminal.line-ending");
    item_hover_text(widgets::tr("Added to the end of each command"));
}

}  // namespace

void terminal_command_panel(app::TerminalController& terminal, app::SharedServices& services, const shell::UiFonts& fonts) {
    const auto& t = terminal.state();
    auto& form = terminal.form();
    const bool connected = t.connected;  // one copy for the widgets and the send
    bool submitted = false;
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 4);

    const std::string counters = i18n::translate_fill(services.chinese(), "RX {rx} \xC2\xB7 TX {tx}",
                                                      {{"rx", app::view::terminal_byte_count(t.rx_bytes)},
                                                       {"tx", app::view::terminal_byte_count(t.tx_bytes)}});
    const float counters_w = fonts.small->CalcTextSizeA(11, 1e9f, 0, counters.c_str()).x;
    const std::string send_label = widgets::tr("Send");
    const float send_w = icon_button_width(fonts, 0xE0A1, 13, send_label);
    const float right_part = counters_w + 6 + send_w + 6 + 64 + 6;

    // The left part: prompt and field.
    ImGui::PushFont(fonts.heading);
    widgets::coloured_text(hex_colour(widgets::kNoteGrey), "\xE2\x80\xBA");
    ImGui::PopFont();
    ImGui::SameLine();
    const float field_w = std::max(ImGui::GetContentRegionAvail().x - right_part, 80.0f);
    ImGui::PushFont(fonts.monospace);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8, 4));
    ImGui::BeginDisabled(!connected);
    const HistoryKey history = [&](bool up) -> std::optional<std::string> {
        auto recalled = app::view::recall_history(t.command_history, form.history_cursor, up);
        if (!recalled) return std::nullopt;
        form.history_cursor = recalled->cursor;
        return recalled->text;
    };
    const std::string hint = widgets::tr(connected ? "Type a command and press Enter" : "Connect to send commands");
    // After a send by the button the field takes the keys back here. (Asking from the button's
    // own frame does not reach the field after a mouse click in ImGui 1.86.)
    if (std::exchange(form.focus_command, false) && connected) ImGui::SetKeyboardFocusHere();
    const bool entered = string_input("##terminal-command", form.command_text, hint.c_str(), field_w, history);
    // Enter leaves the field: ask for it back at once, while it is still the last item.
    if (entered && connected) ImGui::SetKeyboardFocusHere(-1);
    if (entered) submitted = true;
    ImGui::EndDisabled();
    ImGui::PopStyleVar();
    ImGui::PopFont();
    widgets::name_last_item("terminal.command");

    ImGui::SameLine(0, 6);
    line_ending_menu(form);
    ImGui::SameLine(0, 6);
    IconButtonLook send_look;
    send_look.enabled = connected;
    if (icon_button("##terminal-send", "terminal.send", fonts, 0xE0A1, 13, send_label, send_look)) {
        submitted = true;
        form.focus_command = connected;  // the field, ready for the next line
    }
    ImGui::SameLine(0, 6);
    ImGui::PushFont(fonts.small);
    widgets::coloured_text(hex_colour(widgets::kNoteGrey), counters);
    ImGui::PopFont();

    if (submitted && connected) {
        terminal.send_command();
    }
}

}  // namespace qv::ui::pages::terminal
