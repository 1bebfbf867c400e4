// The first-run agreement page: the only thing a frame shows until the user accepts.
#include "app/view/window_layout.h"
#include "onboarding/acceptance_record.h"
#include "ui/shell/embedded_resources.h"
#include "ui/pages/agreement_page.h"
#include "ui/shell/style_setup.h"
#include "ui/widgets/text_colours.h"
#include "ui/widgets/ui_text.h"

#include <algorithm>

namespace qv::ui::pages {
namespace {

constexpr ImU32 ERROR_COLOUR = IM_COL32(255, 128, 128, 255);

// Paragraphs split at blank lines; a numbered paragraph's first line is its heading.
void agreement_body(const shell::UiFonts& fonts) {
    // Leaves 14 points free on the right but never goes below 200: 800 available gives 786, while
    // 150 gives 200.
    const float column = std::max(ImGui::GetContentRegionAvail().x - 14.0f, 200.0f);
    // ImGui counts the wrap position from the window's left edge, not from the cursor, so the
    // cursor's x is added.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + column);
    std::string_view text = shell::agreement_text();
    while (!text.empty()) {
        // With no blank line left, `end` is npos: `substr` then takes the whole rest and `text`
        // becomes empty, which ends the loop.
        const auto end = text.find("\n\n");
        std::string_view paragraph = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
        while (!paragraph.empty() && paragraph.back() == '\n') paragraph.remove_suffix(1);
        // Four newlines in a row leave an empty paragraph between two real ones; skipping it
        // avoids a doubled gap and keeps `paragraph[0]` below valid.
        if (paragraph.empty()) continue;
        const auto newline = paragraph.find('\n');
        // "3. Scope\nText" becomes the heading "3. Scope" over the body "Text". A numbered
        // paragraph of a single line has no newline and is drawn as plain text.
        if (newline != std::string_view::npos && paragraph[0] >= '0' && paragraph[0] <= '9') {
            ImGui::PushFont(fonts.heading);
            widgets::coloured_text(widgets::kTitleText, paragraph.substr(0, newline));
            ImGui::PopFont();
            ImGui::Dummy(ImVec2(0, 2));
            widgets::text_view(paragraph.substr(newline + 1));
        } else {
            widgets::text_view(paragraph);
        }
        ImGui::Dummy(ImVec2(0, 12));
    }
    ImGui::PopTextWrapPos();
}

}  // namespace

// Covers the whole screen with one undecorated window and centres its content on a child column
// whose margin and width the caller supplies. The user's choices go to the onboarding controller
// or to the frame context; the page keeps no state of its own.
void draw_agreement_page(app::OnboardingController& onboarding, bool chinese, app::FrameContext& ctx, app::AgreementColumn column,
                         const shell::UiFonts& fonts) {
    const auto screen = ctx.screen_rect();
    ImGui::SetNextWindowPos(ImVec2(screen.min_x, screen.min_y));
    ImGui::SetNextWindowSize(ImVec2(screen.width(), screen.height()));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    // The window's clear colour (grey 20) is the page's fill: a background of its own would be
    // a window's worth of blended pixels every frame.
    ImGui::Begin("first-run-agreement", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoBackground);
    ImGui::SetCursorPos(ImVec2(column.margin, ImGui::GetCursorPosY() + app::view::AGREEMENT_TOP_SPACE));
    // Height 0 takes the rest of the window. This child can scroll, so the buttons stay reachable
    // when the window is too short for the column.
    ImGui::BeginChild("agreement-column", ImVec2(column.width, 0), false);

    ImGui::PushFont(fonts.title);
    widgets::coloured_text(widgets::kTitleText, "Quellmar Vorn User Agreement and Important Notice");
    ImGui::PopFont();
    widgets::coloured_text(widgets::kLabelText, i18n::translate_fill(chinese, "Agreement version {AGREEMENT_VERSION}",
                                                   {{"AGREEMENT_VERSION", onboarding::AGREEMENT_VERSION}}));
    ImGui::Dummy(ImVec2(0, 14));

    // Keeps 150 points below the box for the checkbox and buttons, but gives the text at least
    // 220: 700 available makes a box of 550, 300 makes one of 220.
    const float box_height = std::max(ImGui::GetContentRegionAvail().y - 150.0f, 220.0f);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, shell::grey(25));
    ImGui::PushStyleColor(ImGuiCol_Border, shell::grey(43));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 6);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12, 10));
    ImGui::BeginChild("first-run-agreement-scroll", ImVec2(0, box_height), true);
    agreement_body(fonts);
    ImGui::EndChild();
    // Popped before the checkbox, so the box's colours, rounding and padding apply to the
    // agreement text alone.
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(2);

    ImGui::Dummy(ImVec2(0, 14));
    // A copy for ImGui to flip; the controller hears of it just in the frame where a click changes
    // it. The text after "##" is not shown but is part of the widget's ID.
    bool checked = onboarding.agreement_checked();
    if (ImGui::Checkbox((widgets::tr("I have read and agree to the User Agreement and Important Notice.") + "##agreement-check").c_str(),
                        &checked))
        onboarding.set_agreement_checked(checked);
    if (onboarding.agreement_error()) widgets::coloured_text(ERROR_COLOUR, *onboarding.agreement_error());
    ImGui::Dummy(ImVec2(0, 10));

    // The controller's answer decides, not the local `checked`, so the button follows the recorded
    // state.
    ImGui::BeginDisabled(!onboarding.agreement_checked());
    ImGui::PushStyleColor(ImGuiCol_Button, shell::grey(245));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, shell::grey(227));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, shell::grey(194));
    ImGui::PushStyleColor(ImGuiCol_Text, shell::grey(20));
    if (ImGui::Button((widgets::tr("I Agree and Continue") + "##agree").c_str(), ImVec2(180, 32))) {
        // Passes the moment of the click, in Unix milliseconds, along with the request.
        onboarding.request_acceptance(onboarding::unix_time_ms_now());
    }
    ImGui::PopStyleColor(4);
    ImGui::EndDisabled();
    ImGui::SameLine(0, 6);
    // Outside the disabled block, so declining works whether or not the box is ticked.
    if (ImGui::Button((widgets::tr("Decline and Exit") + "##decline").c_str(), ImVec2(140, 32))) ctx.close_window();

    ImGui::EndChild();
    ImGui::End();
    ImGui::PopStyleVar(2);
}

}  // namespace qv::ui::pages
