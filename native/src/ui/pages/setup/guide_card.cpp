#include "ui/pages/setup/guide_card.h"

#include "ui/widgets/semibold_label.h"
#include "ui/widgets/spotlight.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

#include <cfloat>
#include <chrono>
#include <string>

namespace qv::ui::pages::setup {
namespace {

namespace view = app::view;

constexpr ImU32 MUTED = IM_COL32(151, 151, 151, 255);

bool card_button(std::string_view english, const char* id, const char* name, bool enabled) {
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::Button((widgets::tr(english) + "##" + id).c_str());
    ImGui::EndDisabled();
    widgets::name_last_item(name);
    return clicked && enabled;
}

view::GuideAction setup_guide_step_row(const shell::UiFonts& fonts, const view::GuideStepText& text) {
    widgets::semibold_label(fonts, 13, widgets::tr(text.title));
    ImGui::SameLine();
    widgets::coloured_text(MUTED, "\u24D8");
    widgets::name_last_item("guide.info");
    if (ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        ImGui::PushTextWrapPos(ImGui::GetFontSize() * 24);
        widgets::text_view(widgets::tr(text.explanation));
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }
    const std::string close = widgets::tr("Close");
    const float close_width = ImGui::CalcTextSize(close.c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
    ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - close_width));
    return card_button("Close", "guide-close", "guide.close", true) ? view::GuideAction::Close : view::GuideAction::None;
}

view::GuideAction setup_guide_bottom_row(const view::GuideCardButtons& buttons) {
    if (card_button("Environment Check", "guide-environment-check", "guide.environment_check", buttons.environment_check_enabled))
        return view::GuideAction::EnvironmentCheck;
    ImGui::SameLine();
    if (card_button("Demo / Support", "guide-demo-support", "guide.demo_support", true)) return view::GuideAction::DemoSupport;
    return view::GuideAction::None;
}

view::GuideAction setup_guide_card(const shell::UiFonts& fonts, int step, bool busy) {
    const view::GuideStepText& text = view::guide_step_text(step);
    const view::GuideCardButtons buttons = view::guide_card_buttons(step, busy);
    view::GuideAction action = setup_guide_step_row(fonts, text);
    ImGui::PushTextWrapPos(0);
    widgets::text_view(widgets::tr(text.next_action));
    if (busy) widgets::text_view(widgets::tr(view::GUIDE_BUSY_LINE));
    ImGui::PopTextWrapPos();
    if (buttons.read_idcode && card_button("Read IDCODE", "guide-read-idcode", "guide.read_idcode", buttons.read_idcode_enabled))
        action = view::GuideAction::ReadIdcode;
    if (buttons.skip_pin_step && card_button("Skip this step", "guide-skip", "guide.skip_pin_step", true))
        action = view::GuideAction::SkipPinStep;
    if (const auto bottom = setup_guide_bottom_row(buttons); bottom != view::GuideAction::None) action = bottom;
    return action;
}

}  // namespace

void guide_card(app::OnboardingController& onboarding, app::FrameContext& ctx, const shell::UiFonts& fonts) {
    const auto frame = onboarding.guide_card_frame();
    if (!frame) return;
    if (frame->step != view::DEMO_GUIDE_STEP) {
        widgets::paint_setup_guide_spotlight(frame->target);
        ctx.request_repaint_after(std::chrono::milliseconds(50));
    }
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const auto place = view::guide_card_placement(viewport->WorkPos.x, viewport->WorkPos.x + viewport->WorkSize.x, frame->target);
    ImGui::SetNextWindowPos(ImVec2(place.x, place.y));
    ImGui::SetNextWindowSizeConstraints(ImVec2(place.width, 0), ImVec2(place.width, FLT_MAX));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1);
    ImGui::Begin("hardware-floating-guide", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing);
    const ImVec2 min = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    widgets::name_rect("guide.card", min, ImVec2(min.x + size.x, min.y + size.y));
    widgets::name_value("guide.step", frame->step);
    const view::GuideAction action = setup_guide_card(fonts, frame->step, frame->busy);
    ImGui::End();
    ImGui::PopStyleVar();
    onboarding.run_guide_action(action);
}

}  // namespace qv::ui::pages::setup
