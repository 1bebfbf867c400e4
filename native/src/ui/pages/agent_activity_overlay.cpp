/*
 * Paints recent agent activity as shadowed text on ImGui's foreground layer. The rows due now come
 * from the agent's activity list and clock; they are then placed using the free bands of the
 * layout and the popups on screen, and drawn right-aligned with a fading alpha. A first row that
 * is too wide scrolls inside a clip rectangle, while other rows are shortened to fit. Popups are
 * read from ImGui's window list, so the call belongs after the frame's popups and tooltips have
 * been submitted.
 */
#include "ui/pages/agent_activity_overlay.h"

#include "app/view/agent_activity_overlay.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <vector>

namespace qv::ui::pages {
namespace {

namespace view = app::view;

ImU32 colour(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) { return IM_COL32(r, g, b, a); }

// Measures the text as one unwrapped line in the given font and size, which need not be ImGui's
// current ones. Passing both ends lets the view lack a terminating null.
float text_width(ImFont* font, float size, std::string_view text) {
    return font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
}

void draw_text(ImDrawList* draw, ImFont* font, float size, ImVec2 at, ImU32 col, std::string_view text) {
    draw->AddText(font, size, at, col, text.data(), text.data() + text.size());
}

// Popups, menus and tooltips shown this frame: the rows keep out of them.
std::vector<app::Rect> open_popups() {
    std::vector<app::Rect> rects;
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        // ImGui keeps windows from earlier frames in this list; Active picks those submitted in
        // the current one.
        if (!window->Active || (window->Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip)) == 0) continue;
        rects.push_back({window->Pos.x, window->Pos.y, window->Pos.x + window->Size.x, window->Pos.y + window->Size.y});
    }
    return rects;
}

std::vector<app::Rect> free_bands(const app::LayoutRects& layout) {
    std::vector<app::Rect> bands;
    // Either band may be absent; with neither, the list is empty.
    for (const auto& band : {layout.toolbar_free, layout.tab_row_free})
        if (band) bands.push_back(*band);
    return bands;
}

}  // namespace

bool draw_agent_activity_overlay(const app::AgentController& agent, const app::LayoutRects& layout, const shell::UiFonts& fonts) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const auto rows = view::agent_overlay_rows(agent.state().recent_agent_activities, agent.state().clock(), viewport->WorkPos.y);
    // Without a body font nothing is drawn, yet the result is still true when rows are due.
    if (rows.empty() || fonts.body == nullptr) return !rows.empty();
    const auto bands = free_bands(layout);
    const auto popups = open_popups();
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    ImFont* font = fonts.body;
    for (const auto& row : view::place_overlay_rows(rows, bands, popups)) {
        const ImU32 text_colour = colour(222, 228, 236, view::overlay_alpha_byte(row.alpha, 255));
        const ImU32 shadow = colour(5, 8, 13, view::overlay_alpha_byte(row.alpha, 220));
        const float width = text_width(font, row.font_size, row.text);
        const float right = row.right;
        if (row.first && width > row.max_width) {
            const float left = right - row.max_width;
            // Cuts the scrolling text to the row's own span; the last argument also keeps it
            // within the clip rectangle already in force.
            draw->PushClipRect(ImVec2(left, row.y - 2), ImVec2(right, row.y + 18), true);
            const float x = left - view::overlay_scroll_offset(ImGui::GetTime(), width);
            // Two copies, one text width plus the gap apart, so the second follows as the first
            // slides out on the left. With a width of 500 and offset 0 they start at `left` and at
            // `left` + 500 + gap.
            for (const float start : {x, x + width + view::AGENT_OVERLAY_SCROLL_GAP}) {
                draw_text(draw, font, row.font_size, ImVec2(start + 1, row.y + 1), shadow, row.text);
                draw_text(draw, font, row.font_size, ImVec2(start, row.y), text_colour, row.text);
            }
            draw->PopClipRect();
            continue;
        }
        const std::string text = row.first ? row.text
                                           : view::shorten_overlay_text(row.text, row.max_width, [&](std::string_view t) {
                                                 // Measured in the font and size used for drawing, so
                                                 // the shortened text is judged by its real width.
                                                 return text_width(font, row.font_size, t);
                                             });
        const float x = right - text_width(font, row.font_size, text);  // right-aligned
        // Shadows go first because later draws cover earlier ones; one on each side, a point
        // lower, outlines the text.
        draw_text(draw, font, row.font_size, ImVec2(x + 1, row.y + 1), shadow, text);
        draw_text(draw, font, row.font_size, ImVec2(x - 1, row.y + 1), shadow, text);
        draw_text(draw, font, row.font_size, ImVec2(x, row.y), text_colour, text);
    }
    return true;
}

}  // namespace qv::ui::pages
