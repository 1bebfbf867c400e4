/*
 * Paints one frame of a tour stop: a ring around the target, then a card with the heading, the
 * explanation and the buttons. The card's place and width are worked out again from the hint in
 * each frame, and the height follows the text. Nothing is remembered here, so the tour moves only
 * if the caller applies the returned action.
 */
#include "ui/pages/onboarding/interface_tour_hint.h"

#include "ui/widgets/button_width.h"
#include "ui/widgets/named_button.h"
#include "ui/widgets/semibold_label.h"
#include "ui/widgets/spotlight.h"
#include "ui/widgets/text_colours.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <string>

namespace qv::ui::pages::onboarding {
namespace {

namespace view = app::view;

constexpr float TITLE_SIZE = 15;

void tour_stop_header(const app::TourHint& hint, const shell::UiFonts& fonts) {
    widgets::semibold_label(fonts, TITLE_SIZE, widgets::tr(view::tour_stop_title(hint.stop)));
    // The position counts from zero, so position 0 of 5 reads "1/5".
    widgets::coloured_text(widgets::kLabelText, std::to_string(hint.position + 1) + "/" + std::to_string(hint.count));
    widgets::name_last_item("tour.counter");
}

// "Skip tour" at the left; at the right, from right to left, the primary button and "Back".
view::TourAction tour_navigation_buttons(const app::TourHint& hint) {
    auto action = view::TourAction::None;
    if (widgets::named_button(view::TOUR_SKIP_LABEL, "tour-skip", "tour.skip")) action = view::TourAction::Skip;
    const auto buttons = view::tour_buttons(hint.position);
    const ImGuiStyle& style = ImGui::GetStyle();
    // ImGui lays items out from left to right, so the width of the right-hand group must be known
    // before its first button is placed: the primary button, plus "Back" and one gap where the
    // stop has it.
    float right_width = widgets::button_width(widgets::tr(buttons.primary));
    if (buttons.back) right_width += widgets::button_width(widgets::tr(view::TOUR_BACK_LABEL)) + style.ItemSpacing.x;
    const float right_edge = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
    ImGui::SameLine();
    // With a right edge of 300 and a group 120 wide the buttons start at 180. If "Skip tour"
    // already reaches to 200, the larger value wins and the group starts there instead of covering
    // it.
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), right_edge - right_width));
    if (buttons.back) {
        if (widgets::named_button(view::TOUR_BACK_LABEL, "tour-back", "tour.back")) action = view::TourAction::Back;
        ImGui::SameLine();
    }
    if (widgets::named_button(buttons.primary, "tour-next", "tour.next")) action = view::TourAction::Next;
    return action;
}

}  // namespace

view::TourAction paint_interface_tour_hint(const app::TourHint& hint, const shell::UiFonts& fonts) {
    widgets::paint_setup_guide_spotlight(hint.target);
    widgets::name_rect("tour.target", ImVec2(hint.target.min_x, hint.target.min_y), ImVec2(hint.target.max_x, hint.target.max_y));
    widgets::name_value("tour.position", static_cast<double>(hint.position));

    const auto place = view::tour_card_placement(hint.content, hint.target);
    ImGui::SetNextWindowPos(ImVec2(place.x, place.y));
    // Equal minimum and maximum widths fix the width, while the open height range lets
    // AlwaysAutoResize fit the card to its text.
    ImGui::SetNextWindowSizeConstraints(ImVec2(place.width, 0), ImVec2(place.width, FLT_MAX));
    ImGui::Begin("interface-tour-hint", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoScrollbar);
    // Above the panels when it appears; menus and windows opened later still cover it.
    if (ImGui::IsWindowAppearing()) ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    tour_stop_header(hint, fonts);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x);
    widgets::text_view(widgets::tr(view::tour_stop_hint(hint.stop)));
    ImGui::PopTextWrapPos();
    ImGui::Spacing();
    const auto action = tour_navigation_buttons(hint);
    // Must run before End, because GetWindowPos and GetWindowSize speak of the current window.
    widgets::name_rect("tour.card", ImGui::GetWindowPos(),
                       ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x, ImGui::GetWindowPos().y + ImGui::GetWindowSize().y));
    ImGui::End();
    return action;
}

}  // namespace qv::ui::pages::onboarding
