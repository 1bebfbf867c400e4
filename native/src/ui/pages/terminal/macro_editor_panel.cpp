// The macro editor: header with open, save and hide, the macros-off notice, the text, Run or
// Stop with the run's status, and the keyword hint.
#include "ui/pages/terminal/terminal_page.h"

#include "app/view/terminal_page.h"
#include "i18n/translate.h"
#include "ui/pages/terminal/terminal_widgets.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "ui/widgets/text_colours.h"

#include <algorithm>

namespace qv::ui::pages::terminal {
namespace {

// Title on the left, three icon buttons on the right. Open and save hand over to the controller's
// dialogs, while hide just clears the form flag that terminal_page reads for its layout.
void header(app::TerminalController& terminal, const shell::UiFonts& fonts) {
    widgets::text_view(widgets::tr("Macro"));
    ImGui::SameLine();
    widgets::coloured_text(hex_colour(widgets::kNoteGrey), widgets::tr("Tera Term subset"));
    IconButtonLook quiet;
    quiet.frame_always = false;
    const float w = icon_button_width(fonts, 0xE1B2, 13, "");
    // The 8 is the two gaps of 4 between the three buttons. With a 20 px button the group starts 3
    // * 20 + 8 = 68 px before the right edge. One measured width serves all three because they
    // share size 13 and have no label.
    ImGui::SameLine(std::max(ImGui::GetWindowContentRegionMax().x - 3 * w - 8, ImGui::GetCursorPosX()));
    if (icon_button("##macro-open", "terminal.macro-open", fonts, 0xE247, 13, "", quiet)) terminal.load_macro_dialog();
    item_hover_text(widgets::tr("Open a .ttl file"));
    ImGui::SameLine(0, 4);
    if (icon_button("##macro-save", "terminal.macro-save", fonts, 0xE14D, 13, "", quiet)) terminal.save_macro_dialog();
    item_hover_text(widgets::tr("Save as .ttl"));
    ImGui::SameLine(0, 4);
    if (icon_button("##macro-hide", "terminal.macro-hide", fonts, 0xE1B2, 13, "", quiet)) terminal.form().show_macro_editor = false;
    item_hover_text(widgets::tr("Hide the macro editor"));
}

// Shows Stop while a run is going and Run otherwise, then the status text on the same line. The
// state is read afresh on each call, so nothing about the run is kept here.
void run_row(app::TerminalController& terminal, app::SharedServices& services, const shell::UiFonts& fonts) {
    const auto& t = terminal.state();
    auto& form = terminal.form();
    // The run handle is tested before it is asked, so an empty one counts as not running.
    const bool running = t.run.run && t.run.run->running();
    if (running) {
        if (icon_button("##macro-stop", "terminal.stop", fonts, 0xE167, 13, widgets::tr("Stop"))) terminal.stop_macro();
    } else {
        IconButtonLook look;
        look.enabled = form.macro_enabled && t.connected;
        if (icon_button("##macro-run", "terminal.run", fonts, 0xE13C, 13, widgets::tr("Run"), look)) {
            // A copy taken at the click, so the call does not work on the string the editor field
            // writes into.
            const std::string text = form.macro_text;
            auto started = terminal.run_macro(text, "Terminal UI");
            if (!started.ok()) services.log(app::LogLevel::Error, started.error());
        }
        if (!look.enabled) item_hover_text(widgets::tr("Connect to a serial port first."));
    }
    ImGui::SameLine();
    // The status comes as a pattern plus its values. An empty pattern leaves the text empty, and
    // the hover below is then skipped.
    const auto line = app::view::macro_status_line(app::macro_status_word(t.run.status), t.run.step_index, t.run.step_count, t.run.error);
    std::string text;
    if (!line.text.empty()) {
        text = i18n::translate_fill(services.chinese(), line.text, {{"step", line.step}, {"count", line.count}, {"error", line.error}});
    }
    // A failure can be long (a path, a port's error): wrapped within the panel, whole on hover.
    widgets::wrapped_coloured_text(hex_colour(widgets::kLabelGrey), text);
    widgets::name_last_item("terminal.macro-status");
    if (!text.empty()) item_hover_text(text);
}

}  // namespace

void macro_editor_panel(app::TerminalController& terminal, app::SharedServices& services, const shell::UiFonts& fonts) {
    auto& form = terminal.form();
    header(terminal, fonts);
    ImGui::Dummy(ImVec2(0, 6));
    // Turning macros on here already counts for run_row further down in the same frame; the notice
    // itself goes with the next one. The text stays editable while macros are off.
    if (!form.macro_enabled) {
        widgets::coloured_text(hex_colour(0xc2c2c2), widgets::tr("Macros are turned off."));
        ImGui::SameLine();
        if (ImGui::Button(widgets::tr("Turn on").c_str())) form.macro_enabled = true;
        ImGui::Dummy(ImVec2(0, 6));
    }
    // Measured after the header and the notice, so the editor gives up the height the notice
    // takes.
    const float h = app::view::macro_editor_height(ImGui::GetContentRegionAvail().y);
    ImGui::PushFont(fonts.monospace);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, hex_colour(0x0d0d0d));
    string_editor("##terminal-macro-text", form.macro_text, ImVec2(-1, h - 12));
    ImGui::PopStyleColor();
    ImGui::PopFont();
    widgets::name_last_item("terminal.macro-text");
    ImGui::Dummy(ImVec2(0, 8));
    run_row(terminal, services, fonts);
    ImGui::Dummy(ImVec2(0, 4));
    ImGui::PushFont(fonts.small);
    // Not passed through tr: these are words to type as they stand.
    widgets::coloured_text(hex_colour(0x6b6b6b), "send  sendln  wait  pause  mpause  logwrite  end");
    ImGui::PopFont();
}

}  // namespace qv::ui::pages::terminal
