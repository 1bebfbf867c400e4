// The Terminal tab's layout and the "Latest" button.
#include "ui/pages/terminal/terminal_page.h"

#include "app/view/terminal_page.h"
#include "ui/pages/terminal/terminal_widgets.h"
#include "ui/widgets/widget_names.h"
#include "ui/widgets/ui_text.h"

#include <algorithm>

namespace qv::ui::pages::terminal {
namespace {

// The toolbar and the command row have fixed heights; the middle takes what remains.
constexpr float kToolbarHeight = 36.0f;
constexpr float kCommandRowHeight = 38.0f;
constexpr float kSplitterWidth = 6.0f;

}  // namespace

// Draws top to bottom and passes changes on through the form: the toolbar, the splitter and the
// Latest button write to it, and the layout or the output view reads it in this frame or the next.
void terminal_page(app::TerminalController& terminal, app::SharedServices& services, const shell::UiFonts& fonts) {
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    ImGui::BeginChild("terminal-toolbar", ImVec2(avail.x, kToolbarHeight), false, ImGuiWindowFlags_NoScrollbar);
    terminal_toolbar(terminal, services, fonts);
    ImGui::EndChild();

    // Two spacings for the gaps between the three stacked parts: 600 px with a spacing of 4 leaves
    // 600 - 36 - 38 - 8 = 518. The floor of 60 keeps the height positive in a tiny window.
    const float middle = std::max(avail.y - kToolbarHeight - kCommandRowHeight - 2 * ImGui::GetStyle().ItemSpacing.y, 60.0f);
    // Read after the toolbar, so its Macro button acts at once. The copy keeps the layout and the
    // block below in step when the panel's own hide button clears the flag midway.
    const bool editor = terminal.form().show_macro_editor;
    const float editor_width = terminal.form().macro_editor_width;
    // Output, splitter and editor are joined by two SameLine gaps: 1000 px with a 300 px editor
    // and a spacing of 8 leaves 1000 - 300 - 6 - 16 = 678.
    const float output_width = editor ? std::max(avail.x - editor_width - kSplitterWidth - 2 * ImGui::GetStyle().ItemSpacing.x, 120.0f) : avail.x;

    // The frame's look is taken up by BeginChild, so the styles are pushed before it and popped
    // right after; otherwise the child windows inside would inherit them.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, hex_colour(0x0d0d0d));
    ImGui::PushStyleColor(ImGuiCol_Border, hex_colour(0x222222));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 6);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10, 8));
    ImGui::BeginChild("terminal-output-frame", ImVec2(output_width, middle), true, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
    const ImVec2 frame_max(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x, ImGui::GetWindowPos().y + ImGui::GetWindowSize().y);
    const bool away = terminal_output_view(terminal, services, fonts);
    if (away) {
        // Puts the 104 by 26 button 22 px from the right and 14 px from the bottom of the frame.
        // The size here must match min_size below.
        ImGui::SetCursorScreenPos(ImVec2(frame_max.x - 22 - 104, frame_max.y - 14 - 26));
        IconButtonLook look;
        look.fill = hex_colour(0x191919);
        look.border = hex_colour(0x323232);
        look.min_size = ImVec2(104, 26);
        if (icon_button("##terminal-latest", "terminal.latest", fonts, 0xE455, 13, widgets::tr("Latest"), look)) {
            // The output view has already run in this frame, so it answers the request in the
            // next.
            terminal.form().scroll_to_latest = true;
        }
    }
    ImGui::EndChild();

    if (editor) {
        ImGui::SameLine();
        ImGui::InvisibleButton("##macro-editor-edge", ImVec2(kSplitterWidth, middle));
        widgets::name_last_item("terminal.macro-edge");
        if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
        // The item stays active while the mouse button is held, so a fast drag that leaves the 6
        // px strip still counts. The width changes by each frame's mouse movement and shows in the
        // next layout.
        if (ImGui::IsItemActive()) {
            terminal.form().macro_editor_width = app::view::macro_editor_width_after_drag(terminal.form().macro_editor_width, ImGui::GetIO().MouseDelta.x);
        }
        ImGui::SameLine();
        // Width 0 takes the rest of the row, so the editor gets narrower than its stored width
        // when the output is held at 120.
        ImGui::BeginChild("terminal-macro-editor", ImVec2(0, middle), false);
        macro_editor_panel(terminal, services, fonts);
        ImGui::EndChild();
    }

    ImGui::BeginChild("terminal-command-line", ImVec2(avail.x, kCommandRowHeight), false, ImGuiWindowFlags_NoScrollbar);
    terminal_command_panel(terminal, services, fonts);
    ImGui::EndChild();
}

}  // namespace qv::ui::pages::terminal
