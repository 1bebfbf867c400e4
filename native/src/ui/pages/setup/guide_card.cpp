/*
 * Draws the guide card from one frame's snapshot and turns a click on it into a single action. The
 * step row and the button row each return an action or None, setup_guide_card merges the two, and
 * docked_guide_card runs the result once drawing is finished. The contents are drawn before the
 * background, because the card's height is known only after its text has been wrapped.
 */
#include "ui/pages/setup/guide_card.h"

#include "ui/widgets/button_width.h"
#include "ui/widgets/semibold_label.h"
#include "ui/widgets/spotlight.h"
#include "ui/widgets/text_colours.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace qv::ui::pages::setup {
namespace {

namespace view = app::view;

// Translates the English text for display and reports a click only if the button is enabled. `id`
// tells buttons apart for Dear ImGui, while `name` is what the widget is registered under.
bool card_button(std::string_view english, const char* id, const char* name, bool enabled) {
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::Button((widgets::tr(english) + "##" + id).c_str());
    ImGui::EndDisabled();
    widgets::name_last_item(name);
    return clicked && enabled;
}

constexpr ImU32 CARD_FILL = IM_COL32(30, 30, 30, 255);
constexpr ImU32 CARD_BORDER = IM_COL32(70, 70, 70, 255);
constexpr float CARD_PADDING = 8;

// The title, its information mark and, ending at `right` (screen coordinates), Close.
view::GuideAction setup_guide_step_row(const shell::UiFonts& fonts, const view::GuideStepText& text, float right) {
    widgets::semibold_label(fonts, 13, widgets::tr(text.title));
    ImGui::SameLine();
    widgets::coloured_text(widgets::kLabelText, "\u24D8");
    widgets::name_last_item("guide.info");
    // Refers to the information mark, so no other item may be submitted between the two.
    if (ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        // A tooltip grows with its text, so the explanation needs its own limit: 24 font sizes, or
        // 312 pixels with a 13 pixel font.
        ImGui::PushTextWrapPos(ImGui::GetFontSize() * 24);
        widgets::text_view(widgets::tr(text.explanation));
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }
    const std::string close = widgets::tr("Close");
    const float close_width = widgets::button_width(close);
    ImGui::SameLine();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Right-aligns Close but never moves it back over the title. With `right` at 320, a width of
    // 50 and the cursor at 300, 270 would overlap, so 300 is used.
    ImGui::SetCursorScreenPos(ImVec2(std::max(at.x, right - close_width), at.y));
    return card_button("Close", "guide-close", "guide.close", true) ? view::GuideAction::Close : view::GuideAction::None;
}

// The step's buttons, then Environment Check and Demo / Support, on one row.
view::GuideAction setup_guide_button_row(const view::GuideCardButtons& buttons) {
    auto action = view::GuideAction::None;
    // Each optional button ends with SameLine, which is sound because Environment Check always
    // follows on the row.
    if (buttons.read_idcode) {
        if (card_button("Read IDCODE", "guide-read-idcode", "guide.read_idcode", buttons.read_idcode_enabled))
            action = view::GuideAction::ReadIdcode;
        ImGui::SameLine();
    }
    if (buttons.skip_pin_step) {
        if (card_button("Skip this step", "guide-skip", "guide.skip_pin_step", true)) action = view::GuideAction::SkipPinStep;
        ImGui::SameLine();
    }
    if (card_button("Environment Check", "guide-environment-check", "guide.environment_check", buttons.environment_check_enabled))
        action = view::GuideAction::EnvironmentCheck;
    ImGui::SameLine();
    if (card_button("Demo / Support", "guide-demo-support", "guide.demo_support", true)) action = view::GuideAction::DemoSupport;
    return action;
}

// The button row replaces the step row's action only when it has one of its own, so its None can't
// wipe out a click on Close.
view::GuideAction setup_guide_card(const shell::UiFonts& fonts, const app::GuideCardFrame& frame, float right) {
    const view::GuideStepText& text = view::guide_step_text(frame.step);
    view::GuideAction action = setup_guide_step_row(fonts, text, right);
    // The wrap position is counted from the window's left edge.
    ImGui::PushTextWrapPos(right - ImGui::GetWindowPos().x + ImGui::GetScrollX());
    widgets::text_view(widgets::tr(text.next_action));
    if (frame.waiting) widgets::text_view(widgets::tr(view::GUIDE_BUSY_LINE));
    ImGui::PopTextWrapPos();
    if (const auto row = setup_guide_button_row(view::guide_card_buttons(frame.step, frame.busy)); row != view::GuideAction::None)
        action = row;
    return action;
}

}  // namespace

void docked_guide_card(app::OnboardingController& onboarding, app::FrameContext& ctx, const shell::UiFonts& fonts) {
    const auto frame = onboarding.guide_card_frame();
    // No frame means no card: nothing is drawn, the cursor stays put and no action runs.
    if (!frame) return;
    if (frame->step != view::DEMO_GUIDE_STEP) {
        widgets::paint_setup_guide_spotlight(frame->target);
        // The rings pulse without user input, so another frame is asked for every 50 ms, about 20
        // a second. The demo step has no rings and skips this.
        ctx.request_repaint_after(std::chrono::milliseconds(50));
    }
    // The content goes on the upper channel and the card's frame, sized to it, underneath.
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const float right = min.x + width - CARD_PADDING;
    // Every path from here must reach ChannelsMerge. Dear ImGui doesn't support nested splits, so
    // the card's contents must not split this draw list themselves.
    draw->ChannelsSplit(2);
    draw->ChannelsSetCurrent(1);
    ImGui::SetCursorScreenPos(ImVec2(min.x + CARD_PADDING, min.y + CARD_PADDING));
    ImGui::BeginGroup();
    const view::GuideAction action = setup_guide_card(fonts, *frame, right);
    ImGui::EndGroup();
    // After EndGroup the last item is the whole group, so its bottom edge gives the height. The
    // width comes from the page, however short the contents are.
    const ImVec2 max(min.x + width, ImGui::GetItemRectMax().y + CARD_PADDING);
    // Channel 0 is merged beneath channel 1, so the fill drawn now ends up behind the text.
    draw->ChannelsSetCurrent(0);
    draw->AddRectFilled(min, max, CARD_FILL, 4);
    draw->AddRect(min, max, CARD_BORDER, 4);
    draw->ChannelsMerge();
    widgets::name_rect("guide.card", min, max);
    widgets::name_value("guide.step", frame->step);
    // Returns to the left edge, one item spacing below the frame, where the page's next item
    // starts.
    ImGui::SetCursorScreenPos(ImVec2(min.x, max.y + ImGui::GetStyle().ItemSpacing.y));
    // Runs last, so an action that changes the guide's state can't affect a card still being
    // drawn. It is also called with None on frames without a click.
    onboarding.run_guide_action(action);
}

}  // namespace qv::ui::pages::setup
