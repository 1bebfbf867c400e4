/*
 * Shows the font and icon licences as collapsible sections and the long third-party text as a
 * scrolling list. The list is split into lines once, and each frame only the lines in view are
 * drawn. This rests on every line having the same height, from which the full content height and
 * the first visible line are computed.
 */
#include "ui/pages/settings/notices_view.h"

#include <string>
#include <vector>

#include "app/settings/settings_operations.h"
#include "ui/pages/settings/settings_widgets.h"
#include "ui/shell/embedded_resources.h"
#include "ui/widgets/widget_names.h"

namespace qv::ui::pages::settings {
namespace {

// Built on first use; the text lives as long as the program.
const std::vector<std::string_view>& notices_lines() {
    // The elements are views and hold no copy, so the text they point into must stay in place. The
    // static keeps the split from being repeated each frame.
    static const std::vector<std::string_view> lines = app::split_notice_lines(shell::third_party_notices_text());
    return lines;
}

void notice_text(const shell::UiFonts& fonts, std::string_view text) {
    ImGui::PushFont(fonts.small);
    wrapped(text);
    ImGui::PopFont();
}

}  // namespace

void fonts_and_icons_section(const shell::UiFonts& fonts) {
    wrapped(widgets::tr("Inter and JetBrains Mono: SIL Open Font License 1.1. Lucide icons: ISC License."));
    for (const auto& notice : shell::font_and_icon_notices()) {
        // The title is both the visible text and, after "###", the id, so two notices must not
        // share a title.
        const std::string title = std::string(notice.title) + "###font-notice-" + std::string(notice.title);
        if (ImGui::CollapsingHeader(title.c_str())) notice_text(fonts, notice.licence);
    }
}

void third_party_notices_section(app::SettingsController& settings, const shell::UiFonts& fonts) {
    wrapped(widgets::tr("Quellmar Vorn includes open-source components. Their licenses are below and in "
                        "THIRD-PARTY-NOTICES.txt in the download package."));
    if (ImGui::Button(widgets::tr("Save as a text file").c_str())) settings.save_third_party_notices(shell::third_party_notices_text());
    widgets::name_last_item("settings.notices.save");

    // The font is pushed before the line height is read, because the row height must be that of
    // the font the lines are drawn in.
    ImGui::PushFont(fonts.mono_small);
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    const float row = ImGui::GetTextLineHeight() + spacing;
    const auto& lines = notices_lines();
    // The last line has no gap below it: 100 lines with a row of 20 and spacing 4 give 100 * 20 -
    // 4 = 1996. With no lines the result would be -4, so it is raised to 0.
    const float content = std::max(row * static_cast<float>(lines.size()) - spacing, 0.0f);
    // Undrawn lines add nothing to the layout, so the full height is declared here; otherwise the
    // scroll range would cover only what was drawn.
    ImGui::SetNextWindowContentSize(ImVec2(0, content));
    // The box is between 64 and 360 high: content of 1996 gives 360, content of 10 gives 64.
    ImGui::BeginChild("third-party-notices", ImVec2(0, std::min(360.0f, std::max(64.0f, content))), true,
                      ImGuiWindowFlags_HorizontalScrollbar);
    const float top = ImGui::GetScrollY();
    const auto range = app::visible_line_range(top, top + ImGui::GetWindowHeight(), row, lines.size());
    // Skips the space of the undrawn lines above. With a first line of 30, a row of 20 and padding
    // 8, drawing starts at 608.
    ImGui::SetCursorPosY(static_cast<float>(range.first) * row + ImGui::GetStyle().WindowPadding.y);
    for (std::size_t i = range.first; i < range.last; ++i) widgets::text_view(lines[i]);
    ImGui::EndChild();
    ImGui::PopFont();
}

}  // namespace qv::ui::pages::settings
