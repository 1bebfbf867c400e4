/*
 * Draws the setup page as a centred column: title, numbered steps with their buttons, then the
 * ways to go on without a board. The current step and the busy flag are read once at the top and
 * passed down, so all rows agree within a frame. Clicks go to the menu actions, the onboarding
 * controller or the load callback, and the page itself keeps no state between frames.
 */
#include "ui/pages/setup/setup_guide_page.h"

#include "app/view/setup_guide.h"
#include "ui/widgets/ftdi_driver_notice.h"
#include "ui/widgets/semibold_label.h"
#include "ui/widgets/text_colours.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

#include <algorithm>
#include <string>

namespace qv::ui::pages::setup {
namespace {

// Text colour of the headings that rank below the current step: the other steps' titles and the
// no-board heading.
constexpr ImU32 SECOND = IM_COL32(227, 227, 227, 255);
// An upper limit in pixels; the column shrinks with a narrower window.
constexpr float COLUMN_WIDTH = 620;

void wrapped(ImU32 colour, std::string_view text) {
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::PushTextWrapPos(0);
    widgets::text_view(text);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

// The colour is pushed around the label because semibold_label is given no colour of its own.
void heading(const shell::UiFonts& fonts, float size, ImU32 colour, std::string_view text) {
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    widgets::semibold_label(fonts, size, text);
    ImGui::PopStyleColor();
}

// Dummy reserves a 24 by 24 square in the layout, and the circle and digit are painted over it
// through the draw list, which doesn't move the cursor. The outline's radius of 11.5 with a 1
// pixel stroke reaches the same outer edge, 12, as the filled circle.
void number_badge(const shell::UiFonts& fonts, int number, bool current) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(24, 24));
    const ImVec2 centre(at.x + 12, at.y + 12);
    auto* draw = ImGui::GetWindowDrawList();
    if (current) draw->AddCircleFilled(centre, 12, widgets::kTitleText);
    else draw->AddCircle(centre, 11.5f, IM_COL32(68, 68, 68, 255), 0, 1.0f);
    const std::string digit = std::to_string(number);
    // Measured at the size it is drawn, with a width limit too large to wrap. Half the size is
    // taken off the centre: a digit of 7 by 12 starts 3.5 left and 6 above it.
    const ImVec2 size = fonts.body->CalcTextSizeA(12, 1e9f, 0, digit.c_str());
    draw->AddText(fonts.body, 12, ImVec2(centre.x - size.x * 0.5f, centre.y - size.y * 0.5f),
                  current ? IM_COL32(20, 20, 20, 255) : widgets::kLabelText, digit.c_str());
}

// The connected adapter, not just a detected one, helps decide which buttons are enabled. Each
// button's `widget` text serves both as its ID and as its registered name.
void quick_actions(app::MenuActions& menu, const app::AdaptersController& adapters, int step, bool busy) {
    bool first = true;
    for (const auto& button : app::view::quick_actions(step, busy, adapters.state().connected_adapter.has_value())) {
        if (!first) ImGui::SameLine();
        first = false;
        ImGui::BeginDisabled(!button.enabled);
        const bool clicked = ImGui::Button((widgets::tr(button.label) + "##" + std::string(button.widget)).c_str());
        ImGui::EndDisabled();
        widgets::name_last_item(button.widget);
        if (clicked && button.enabled) menu.run_quick_action(button.action);
    }
}

// Shows at most one hint, chosen from three facts: a driver problem, a detected adapter and a
// connected one.
void cable_hint(const app::AdaptersController& controller) {
    const app::AdaptersState& adapters = controller.state();
    switch (app::view::cable_detection_hint(adapters.ftdi_driver_problem.has_value(), !adapters.adapters.empty(),
                                            adapters.connected_adapter.has_value())) {
        // The dereference relies on DriverNotice being answered only when a driver problem is
        // held, which is the first argument above.
        case app::view::CableHint::DriverNotice: widgets::ftdi_driver_notice(app::view::ftdi_driver_notice(*adapters.ftdi_driver_problem)); return;
        case app::view::CableHint::NoCableFound: widgets::coloured_text(widgets::kNoticeAmber, widgets::tr("No supported cable found yet")); return;
        case app::view::CableHint::CableFound: widgets::coloured_text(widgets::kLabelText, widgets::tr("Cable found: use Connect at the top right")); return;
        case app::view::CableHint::Nothing: return;
    }
}

void step_row(app::MenuActions& menu, const app::AdaptersController& adapters, const shell::UiFonts& fonts, const app::view::SetupStep& step,
              bool current, bool busy) {
    // Scopes the IDs to the step, so the same button may appear in two steps without a clash.
    ImGui::PushID(step.number);
    number_badge(fonts, step.number, current);
    ImGui::SameLine(0, 8);
    // The group makes the lines after the title start to the right of the badge instead of at the
    // column's left edge.
    ImGui::BeginGroup();
    heading(fonts, 14, current ? widgets::kTitleText : SECOND, widgets::tr(step.title));
    wrapped(widgets::kLabelText, widgets::tr(step.description));
    ImGui::Dummy(ImVec2(0, 4));
    quick_actions(menu, adapters, step.number, busy);
    // Cable detection concerns the first step alone, so the hint sits under that step's buttons.
    if (step.number == 1) cable_hint(adapters);
    ImGui::EndGroup();
    ImGui::PopID();
    widgets::name_value("setup.step" + std::to_string(step.number) + ".current", current ? 1 : 0);
}

// Opening a recording, or generated data in place of a board.
void no_board_actions(app::OnboardingController& onboarding, const std::function<void()>& load_recording, bool busy) {
    ImGui::BeginDisabled(busy);
    const bool load = ImGui::Button((widgets::tr("Load .QM") + "##setup-load-qm").c_str());
    ImGui::EndDisabled();
    widgets::name_last_item("setup.load_qm");
    ImGui::SameLine();
    // Asked once, so the greyed state, the reported value and the click test below can't differ.
    // Unlike Load, this button follows the controller's answer and not `busy` directly.
    const bool demo_allowed = onboarding.demo_start_allowed();
    ImGui::BeginDisabled(!demo_allowed);
    const bool demo = ImGui::Button((widgets::tr(app::view::START_DEMO) + "##setup-start-demo").c_str());
    ImGui::EndDisabled();
    widgets::name_last_item("setup.start_demo");
    widgets::name_value("setup.start_demo.enabled", demo_allowed ? 1 : 0);
    // Acts after the whole row is drawn, and on one button at most. The callback must hold a
    // function, since calling an empty std::function throws.
    if (load && !busy) load_recording();
    else if (demo && demo_allowed) onboarding.generate_performance_fixture();
}

}  // namespace

void setup_guide_page(app::MenuActions& menu, const app::AdaptersController& adapters, app::OnboardingController& onboarding,
                      app::BusyOperations busy_operations, const std::function<void()>& load_recording, const shell::UiFonts& fonts) {
    // A size of 0 by 0 fills the space left. EndChild has to be called whatever BeginChild
    // returns, so the result is not tested.
    ImGui::BeginChild("setup-page", ImVec2(0, 0), false);
    const ImVec2 min = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    widgets::name_rect("setup.page", min, ImVec2(min.x + size.x, min.y + size.y));
    const bool busy = busy_operations.any();
    const int current = app::view::current_setup_step(menu.setup_stage());

    ImGui::Dummy(ImVec2(0, 48));
    const float width = std::min(COLUMN_WIDTH, ImGui::GetContentRegionAvail().x);
    // Centres the column. With 1000 available the width is 620 and the shift 190; with 500 the
    // width is 500 and the shift 0.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (ImGui::GetContentRegionAvail().x - width) * 0.5f));
    ImGui::BeginGroup();
    // The wrap position is a window coordinate, not a width, so the column's left edge is added.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    heading(fonts, 20, widgets::kTitleText, widgets::tr(app::view::SETUP_TITLE));
    ImGui::Dummy(ImVec2(0, 4));
    widgets::coloured_text(widgets::kLabelText, widgets::tr(app::view::SETUP_INTRO));
    ImGui::Dummy(ImVec2(0, 22));
    for (const auto& step : app::view::setup_steps()) {
        step_row(menu, adapters, fonts, step, step.number == current, busy);
        ImGui::Dummy(ImVec2(0, 18));
    }
    ImGui::Separator();
    // An empty item as wide as the column, so the group keeps its full width even if the texts are
    // shorter.
    ImGui::Dummy(ImVec2(width, 10));
    heading(fonts, 14, SECOND, widgets::tr(app::view::NO_BOARD_HEADING));
    no_board_actions(onboarding, load_recording, busy);
    widgets::coloured_text(widgets::kLabelText, widgets::tr(app::view::SETUP_FOOTNOTE));
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    ImGui::EndChild();
}

}  // namespace qv::ui::pages::setup
