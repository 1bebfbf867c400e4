// The output area: the empty-state card, or the visible rows of the screen buffer in their
// colours, following new lines while the view sits at the bottom.
#include "ui/pages/terminal/terminal_page.h"

#include "app/view/icon_text.h"
#include "app/view/terminal_page.h"
#include "i18n/translate.h"
#include "ui/pages/terminal/terminal_widgets.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "ui/widgets/text_colours.h"

#include <cmath>

namespace qv::ui::pages::terminal {
namespace {

// Fully opaque colours need no conversion, and alpha 0 has to leave early because the conversion
// divides by alpha. A channel of 64 at alpha 128 becomes 64 * 255 / 128 + 0.5 = 128; one larger
// than its alpha is capped at 255.
ImU32 im(app::view::TerminalRgba c) {
    if (c.a == 255 || c.a == 0) return IM_COL32(c.r, c.g, c.b, c.a);
    // Premultiplied to straight alpha for ImGui.
    auto straight = [&](std::uint8_t v) { return static_cast<int>(std::min(255.0, v * 255.0 / c.a + 0.5)); };
    return IM_COL32(straight(c.r), straight(c.g), straight(c.b), c.a);
}

// Moves the cursor right by half the leftover width: 100 px of text in 300 px starts 100 px
// further in. Text wider than the area stays at the cursor. The width is measured in the current
// font, so callers push the font first.
void centred(std::string_view text, ImU32 colour) {
    const float width = ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
    ImGui::SetCursorPosX(std::max((ImGui::GetContentRegionAvail().x - width) * 0.5f + ImGui::GetCursorPosX(), ImGui::GetCursorPosX()));
    widgets::coloured_text(colour, text);
}

void empty_card(const app::TerminalController& terminal, const app::SharedServices& services, const shell::UiFonts& fonts) {
    const auto& t = terminal.state();
    const auto& form = terminal.form();
    const auto state = app::view::terminal_empty_state(t.connected, !t.ports.empty());
    std::string title;
    if (state.which == app::view::TerminalEmptyCase::Connected) {
        // The selection may be unset or lie past the end of the port list; both give an empty name
        // instead of an out-of-range read.
        const std::string port = form.selected_index && *form.selected_index < t.ports.size() ? t.ports[*form.selected_index] : std::string();
        title = i18n::translate_fill(services.chinese(), state.title, {{"port", port}, {"baud", std::to_string(form.baud_rate)}});
    } else {
        title = widgets::tr(state.title);
    }
    // About a third of the free height, at least 16 px, rounded to 1/32 px: 400 px gives 128,
    // while 40 px would give 12.8 and is raised to 16.
    const float gap = std::round(std::max(0.32f * ImGui::GetContentRegionAvail().y, 16.0f) * 32.0f) / 32.0f;
    ImGui::Dummy(ImVec2(0, gap));
    const auto icon = app::view::icon_text(0xE181, 30);
    // The font follows the size icon_text returned, not the 30 asked for.
    ImGui::PushFont(fonts.icon_font(icon.size));
    centred(icon.glyph, hex_colour(0x6b6b6b));
    ImGui::PopFont();
    ImGui::Dummy(ImVec2(0, 10));
    ImGui::PushFont(fonts.heading);
    centred(title, hex_colour(0xc2c2c2));
    ImGui::PopFont();
    ImGui::Dummy(ImVec2(0, 4));
    centred(widgets::tr(state.message), hex_colour(widgets::kNoteGrey));
}

// Sections sit side by side with no gap. The first one must skip SameLine, or the row would
// continue the one above it.
void draw_row(const qv::terminal::TerminalLine& line, bool show_timestamps) {
    std::optional<std::string> stamp;
    if (show_timestamps) stamp = app::view::terminal_time_stamp(line.time_ms);
    bool first = true;
    for (const auto& section : app::view::terminal_row_sections(line, stamp)) {
        if (!first) ImGui::SameLine(0, 0);
        first = false;
        widgets::coloured_text(im(section.colour), section.text);
    }
}

}  // namespace

// Works out whether the view was at the bottom, draws the rows in sight, then sets the scroll
// position. The result tells terminal_page whether to show its Latest button.
bool terminal_output_view(app::TerminalController& terminal, app::SharedServices& services, const shell::UiFonts& fonts) {
    const auto& t = terminal.state();
    auto& form = terminal.form();
    const std::size_t count = qv::terminal::terminal_visible_line_count(t.screen);
    if (count == 0) {
        empty_card(terminal, services, fonts);
        // Names the surrounding window here, so "terminal.output" exists with or without lines.
        widgets::name_rect("terminal.output", ImGui::GetWindowPos(),
                           ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x, ImGui::GetWindowPos().y + ImGui::GetWindowSize().y));
        return false;
    }
    ImGui::PushFont(fonts.monospace);
    ImGui::BeginChild("terminal-output", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
    // With no item spacing a row is exactly one text line high. The clipper and the content height
    // below both count on that; any spacing would shift rows away from their computed places.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    const float row_height = ImGui::GetTextLineHeight();
    // Taken before the rows are submitted, against the scroll range of the previous frame, so
    // lines that have just arrived do not count as having scrolled away. One pixel of slack
    // absorbs rounding.
    const bool at_bottom = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1.0f;
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(count), row_height);
    while (clipper.Step()) {
        for (int r = clipper.DisplayStart; r < clipper.DisplayEnd; ++r) {
            const auto row = static_cast<std::size_t>(r);
            // Rows past the stored lines show the line still being built: with 3 stored lines and
            // a count of 4, row 3 is current_line.
            draw_row(row < t.screen.lines.size() ? t.screen.lines[row] : t.screen.current_line, form.show_timestamps);
        }
    }
    clipper.End();
    ImGui::PopStyleVar();
    // A one-shot request from the Latest button, cleared as it is used. It goes before the
    // following rule, and ImGui limits the huge offset to the real maximum.
    if (form.scroll_to_latest) {
        form.scroll_to_latest = false;
        ImGui::SetScrollY(1e9f);
    } else if (at_bottom) {
        ImGui::SetScrollHereY(1.0f);  // stuck to the bottom: follow new lines
    }
    const float content = static_cast<float>(count) * row_height;
    const bool away = app::view::terminal_latest_visible(content, ImGui::GetWindowHeight(), row_height, ImGui::GetScrollY());
    // Must come before EndChild, since the position and size are those of the current window.
    widgets::name_rect("terminal.output", ImGui::GetWindowPos(),
                       ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x, ImGui::GetWindowPos().y + ImGui::GetWindowSize().y));
    widgets::name_value("terminal.output.lines", static_cast<double>(count));
    ImGui::EndChild();
    ImGui::PopFont();
    return away;
}

}  // namespace qv::ui::pages::terminal
