/*
 * Draws the ball grid, its header texts and the role legend. The grid turns the clip rectangle
 * into a range of rows and columns and visits only those cells; each ball derives its look from
 * its pin, its sampling state and the filters, then paints itself over an invisible button. A
 * click comes back through the optional that is passed along to the balls. The full size is
 * submitted at the end, so the scroll range does not depend on which balls were drawn.
 */
#include "ui/pages/pins/ball_map.h"

#include "app/pins/pin_sampled.h"
#include "app/view/package_ball.h"
#include "model/package_pin_search.h"
#include "ui/pages/waveform_view/im_colour.h"
#include "ui/widgets/semibold_label.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "ui/widgets/wrap_row.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace qv::ui::pages::pins {
namespace {

using waveform_view::im_colour;
namespace view = app::view;

constexpr float kLabelWidth = 34, kCellWidth = 44, kMapHeaderHeight = 22, kBallHeight = 40, kGap = 4;
// A pitch is the distance from one cell's start to the next: 44 + 4 = 48 across and 40 + 4 = 44
// down. Drawing, culling and the total size share these values and must stay in step.
constexpr float kColumnPitch = kCellWidth + kGap, kRowPitch = kBallHeight + kGap;
constexpr float kMonospaceSize = 12, kBodySize = 13;

// Text drawn centred in a box, without taking layout space.
void centred_text(ImDrawList* draw, ImFont* font, ImVec2 min, ImVec2 size, ImU32 colour, std::string_view text) {
    const ImVec2 measured = font->CalcTextSizeA(font->FontSize, 1e9f, 0, text.data(), text.data() + text.size());
    draw->AddText(font, font->FontSize,
                  ImVec2(min.x + (size.x - measured.x) * 0.5f, min.y + (size.y - measured.y) * 0.5f), colour,
                  text.data(), text.data() + text.size());
}

// The first and one-past-last index of cells at `pitch` after `start` that meet [lo, hi).
std::pair<std::size_t, std::size_t> cells_in_view(float start, float pitch, float lo, float hi, std::size_t count) {
    // With start 38, pitch 48 and a view from 100 to 300, first is floor(1.29) = 1 and last is
    // ceil(5.46) = 6, so cells 1 to 5 are drawn. A cell also counts when only the gap after it is
    // in view.
    const float first = std::floor((lo - start) / pitch);
    const float last = std::ceil((hi - start) / pitch);
    // Clamping has to come before the cast, since converting a negative float to an unsigned type
    // is undefined. When the grid lies wholly outside the view both ends clamp to the same value,
    // 0 or count, and the loops do nothing.
    const auto clamp = [count](float v) { return static_cast<std::size_t>(std::clamp(v, 0.0f, static_cast<float>(count))); };
    return {clamp(first), clamp(last)};
}

void ball_tooltip(const model::Pin& pin, bool sampled, const shell::UiFonts& fonts) {
    ImGui::BeginTooltip();
    widgets::semibold_label(fonts, kBodySize, pin.display_name());
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5, 1.5f));
    // ImGui keeps column widths by table ID, so the pin's id in the name gives each pin's tooltip
    // its own fitted widths.
    if (ImGui::BeginTable(("native-chip-view-tooltip" + pin.id).c_str(), 2, ImGuiTableFlags_SizingFixedFit)) {
        for (const auto& row : view::ball_tooltip_rows(pin, sampled)) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            widgets::text_view(row.label);
            ImGui::TableNextColumn();
            ImGui::PushFont(fonts.monospace);
            widgets::text_view(row.value);
            ImGui::PopFont();
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    ImGui::EndTooltip();
}

// One ball: a framed button whose frame is always drawn, with the pin's number and state.
void ball(const BallGridInputs& in, std::size_t index, ImVec2 min, std::optional<std::size_t>& clicked_pin,
          const shell::UiFonts& fonts) {
    const model::Pin& pin = in.pins[index];
    const bool sampled = app::pin_sampled(in.history, index);
    // A pin that fails the filters is dimmed, not left out: it keeps its place in the map and can
    // still be hovered and clicked.
    const bool dimmed = !model::package_pin_passes(pin, {in.query, in.io_only, in.waveform_only});
    // Comparing the optional with an index gives false when there is no current pin.
    const auto look = view::ball_look(pin, sampled, dimmed, in.current_pin == index);

    ImGui::SetCursorScreenPos(min);
    // Every ball's button is called "ball", so the pin index on the ID stack is what tells them
    // apart.
    ImGui::PushID(static_cast<int>(index));
    const bool clicked = ImGui::InvisibleButton("ball", ImVec2(kCellWidth, kBallHeight));
    ImGui::PopID();
    // This and IsItemActive below ask about the last submitted item, the invisible button. The
    // painting in between goes straight to the draw list and submits none.
    const bool hovered = ImGui::IsItemHovered();
    const ImVec2 max(min.x + kCellWidth, min.y + kBallHeight);
    auto* draw = ImGui::GetWindowDrawList();
    const float rounding = ImGui::GetStyle().FrameRounding;
    draw->AddRectFilled(min, max, im_colour(look.fill), rounding);
    // A held ball gets the stronger highlight, and the weaker hover one is used only when it is
    // not held. Both lie over the fill but under the outline and the text.
    if (ImGui::IsItemActive()) {
        draw->AddRectFilled(min, max, IM_COL32(255, 255, 255, 40), rounding);
    } else if (hovered) {
        draw->AddRectFilled(min, max, IM_COL32(255, 255, 255, 22), rounding);
    }
    // The stroke lies inside the ball: its centre half a width in (ImGui adds half a point itself).
    const float inset = look.outline_width * 0.5f - 0.5f;
    // An outline 2 wide gives an inset of 0.5; with ImGui's own half point the centre lies 1
    // inside the edge, and the stroke covers exactly the outer 2 units.
    draw->AddRect(ImVec2(min.x + inset, min.y + inset), ImVec2(max.x - inset, max.y - inset), im_colour(look.outline),
                  rounding, 0, look.outline_width);
    const std::string_view text = look.text;
    // The look's text is taken to hold a line break: what comes before it goes on the upper line,
    // the rest on the lower.
    const std::size_t split = text.find('\n');
    const float line = fonts.small->FontSize;
    // Centres the two lines as one block: with a line of 12 the top margin is (40 - 24) / 2 = 8.
    const float top = min.y + (kBallHeight - 2 * line) * 0.5f;
    centred_text(draw, fonts.small, ImVec2(min.x, top), ImVec2(kCellWidth, line), im_colour(look.text_colour),
                 text.substr(0, split));
    centred_text(draw, fonts.small, ImVec2(min.x, top + line), ImVec2(kCellWidth, line), im_colour(look.text_colour),
                 text.substr(split + 1));
    widgets::name_rect("chip.ball." + std::to_string(index), min, max);

    if (hovered) ball_tooltip(pin, sampled, fonts);
    // Written only on a click, so in other frames the caller's value stays as it was.
    if (clicked) clicked_pin = index;
}

}  // namespace

void pin_role_legend(const shell::UiFonts& fonts) {
    struct Item {
        const char* label;
        model::PinDirection role;
    };
    const Item items[] = {{"Input / clock", model::PinDirection::Input},
                          {"Output", model::PinDirection::Output},
                          {"Bidirectional", model::PinDirection::Bidir},
                          {"Power / GND / NC", model::PinDirection::Power}};
    widgets::WrapRow row(10);
    for (const auto& item : items) {
        const std::string label = widgets::tr(item.label);
        ImGui::PushFont(fonts.small);
        const float label_width = ImGui::CalcTextSize(label.c_str()).x;
        ImGui::PopFont();
        // The item's width is put together from two fonts: the brackets in the current one, the
        // label in the small one, and between them the spacing that SameLine will add.
        row.next(ImGui::CalcTextSize("[]").x + ImGui::GetStyle().ItemSpacing.x + label_width);
        // The group makes the swatch and its label a single layout item, so they stay together
        // when the row wraps.
        ImGui::BeginGroup();
        ImGui::AlignTextToFramePadding();
        widgets::coloured_text(im_colour(view::role_colour(item.role)), "[]");
        ImGui::SameLine();
        ImGui::PushFont(fonts.small);
        ImGui::AlignTextToFramePadding();
        widgets::text_view(label);
        ImGui::PopFont();
        ImGui::EndGroup();
    }
    const std::string note = widgets::tr(
        "Ball text: -- before sampling, then 0 / 1 / Z; level/driver (1/Z) where the pin has an output driver; Z in red");
    // The small font has to be active for both the measuring and the drawing, so that the row
    // breaks according to the real width.
    ImGui::PushFont(fonts.small);
    row.next(ImGui::CalcTextSize(note.c_str()).x);
    ImGui::AlignTextToFramePadding();
    widgets::text_view(note);
    ImGui::PopFont();
}

void bga_map_header(const shell::UiFonts& fonts) {
    widgets::WrapRow row(10);
    const std::string title = widgets::tr("Logical BGA map");
    // The semibold label has its own font and size, so its width comes from semibold_width and not
    // from CalcTextSize, which would measure in the current font.
    row.next(widgets::semibold_width(fonts, kBodySize, title));
    widgets::semibold_label(fonts, kBodySize, title);
    const std::string corner = widgets::tr("A1 at upper left");
    row.next(ImGui::CalcTextSize(corner.c_str()).x);
    ImGui::AlignTextToFramePadding();
    widgets::text_view(corner);
    const std::string warning = widgets::tr("Verify the package drawing orientation before probing hardware");
    ImGui::PushFont(fonts.small);
    row.next(ImGui::CalcTextSize(warning.c_str()).x);
    ImGui::AlignTextToFramePadding();
    widgets::coloured_text(im_colour(view::kOrientationAmber), warning);
    ImGui::PopFont();
}

void show_bga_ball_grid(const BallGridInputs& in, std::optional<std::size_t>& clicked_pin, const shell::UiFonts& fonts) {
    const auto& layout = in.layout;
    ImGui::PushID("native-chip-view-bga-grid");
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // For ten columns the width is 34 + 10 * 48 = 514, which is also where the last cell ends: 38
    // + 9 * 48 + 44.
    const ImVec2 total(kLabelWidth + static_cast<float>(layout.columns.size()) * kColumnPitch,
                       kMapHeaderHeight + static_cast<float>(layout.rows.size()) * kRowPitch);
    auto* draw = ImGui::GetWindowDrawList();
    // The clip rectangle and the grid origin are both in screen coordinates, and the origin
    // already moves with the scrolling, so no scroll offset is added.
    const ImVec2 clip_min = draw->GetClipRectMin(), clip_max = draw->GetClipRectMax();
    const float columns_x = origin.x + kLabelWidth + kGap, rows_y = origin.y + kMapHeaderHeight + kGap;
    const auto [col_first, col_end] = cells_in_view(columns_x, kColumnPitch, clip_min.x, clip_max.x, layout.columns.size());
    const auto [row_first, row_end] = cells_in_view(rows_y, kRowPitch, clip_min.y, clip_max.y, layout.rows.size());
    const ImU32 text_colour = ImGui::GetColorU32(ImGuiCol_Text);

    // Header row: the corner, then the column numbers in the small style.
    centred_text(draw, ImGui::GetFont(), origin, ImVec2(kLabelWidth, kMapHeaderHeight), text_colour, "A1");
    for (std::size_t j = col_first; j < col_end; ++j) {
        // The number comes from the layout and not from the loop index, so column numbers that
        // skip values are still shown correctly over their cells.
        const std::string number = std::to_string(layout.columns[j]);
        centred_text(draw, fonts.small, ImVec2(columns_x + static_cast<float>(j) * kColumnPitch, origin.y),
                     ImVec2(kCellWidth, kMapHeaderHeight), text_colour, number);
    }
    for (std::size_t r = row_first; r < row_end; ++r) {
        const float y = rows_y + static_cast<float>(r) * kRowPitch;
        // The row label is placed at the cursor, unlike the column numbers, which are painted at
        // explicit positions.
        ImGui::SetCursorScreenPos(ImVec2(origin.x, y));
        widgets::semibold_in_box(fonts, kMonospaceSize, layout.rows[r], ImVec2(kLabelWidth, kBallHeight));
        for (std::size_t j = col_first; j < col_end; ++j) {
            // The lookup takes a row index but a column number. Its result is an index into
            // in.pins, which also serves as the ball's ID and as the value reported on a click.
            const auto pin = layout.pin_at(r, layout.columns[j]);
            if (!pin) continue;  // blank space: nothing drawn, nothing reacts
            ball(in, *pin, ImVec2(columns_x + static_cast<float>(j) * kColumnPitch, y), clicked_pin, fonts);
        }
    }
    // The whole grid's size, so the scroll area scrolls over all of it.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(total);
    ImGui::PopID();
}

}  // namespace qv::ui::pages::pins
