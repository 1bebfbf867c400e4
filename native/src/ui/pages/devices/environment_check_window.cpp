/*
 * Draws a floating window with the lines of the last environment check, a button to run it again
 * and links to driver pages. The body function draws and returns the click, and the outer function
 * acts on it after ImGui::End. This order keeps the report in place while its lines are being
 * drawn. Closing follows the same path: ImGui clears a local flag, which is then written to the
 * window controller.
 */
#include "ui/pages/devices/environment_check_window.h"

#include "app/view/environment_check_window.h"
#include "app/window/web_page.h"
#include "ui/widgets/link_button.h"
#include "ui/widgets/text_colours.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

#include <cmath>

namespace qv::ui::pages::devices {
namespace {

// A ring of dots whose bright dot goes round with the clock.
void spinner() {
    // The ring takes a square of 16 points (7 * 2 + 2). Dots sit 5.6 points from the centre and
    // are 1.6 in radius, so they end at 7.2, inside the half width of 8.
    const float radius = 7;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(radius * 2 + 2, radius * 2 + 2));
    const ImVec2 centre(at.x + radius + 1, at.y + radius + 1);
    // Ten steps a second over eight dots make a turn in 0.8 s. At 1.25 s the clock gives 12, and
    // 12 % 8 lights dot 4.
    const int lit = static_cast<int>(ImGui::GetTime() * 10) % 8;
    auto* draw = ImGui::GetWindowDrawList();
    for (int i = 0; i < 8; ++i) {
        const float angle = static_cast<float>(i) * 3.14159265f / 4;
        const ImVec2 dot(centre.x + std::cos(angle) * radius * 0.8f, centre.y + std::sin(angle) * radius * 0.8f);
        draw->AddCircleFilled(dot, 1.6f, i == lit ? IM_COL32(245, 245, 245, 255) : IM_COL32(107, 107, 107, 255));
    }
}

// The window's body; true when "Check again" was clicked.
bool environment_check_body(bool busy, const backends::EnvironmentCheckState& check) {
    namespace view = app::view;
    const auto face = view::environment_window_face(busy, check.running());
    widgets::text_view(widgets::tr(view::ENVIRONMENT_READ_ONLY));
    if (face.busy_note) widgets::coloured_text(widgets::kNoticeAmber, widgets::tr(view::ENVIRONMENT_BUSY_NOTE));
    if (face.spinner) spinner();
    ImGui::BeginDisabled(!face.check_again);
    const bool again = ImGui::Button((widgets::tr(view::ENVIRONMENT_CHECK_AGAIN) + "##environment-check-again").c_str());
    ImGui::EndDisabled();
    widgets::name_last_item("environment.check_again");
    widgets::name_value("environment.check_again.enabled", face.check_again ? 1 : 0);
    ImGui::PushTextWrapPos(0);
    for (const auto& line : check.report.lines) widgets::text_view(line);
    ImGui::PopTextWrapPos();
    widgets::name_value("environment.lines", static_cast<double>(check.report.lines.size()));
    ImGui::Separator();
    for (const auto& link : view::driver_links()) {
        if (widgets::link_button(link.label, link.label)) app::open_web_page(link.url);
    }
    widgets::text_view(widgets::tr(view::ENVIRONMENT_NO_INSTALLERS));
    // Repeats the enabling rule, so the caller gets true only when a new check was allowed in this
    // frame.
    return again && face.check_again;
}

}  // namespace

void environment_check_window(app::WindowController& window, app::AdaptersController& adapters, app::BusyOperations busy) {
    if (!window.environment_window_open()) return;
    const bool hardware_busy = busy.hardware_running();
    ImGui::SetNextWindowSize(ImVec2(560, 430), ImGuiCond_Appearing);
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    // ImGui takes the id from the part after ###, so the window keeps its place when the language
    // changes the title.
    const std::string title = widgets::tr(app::view::ENVIRONMENT_WINDOW_TITLE) + "###environment-check-window";
    bool again = false;
    bool open = true;
    if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        const ImVec2 min = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        widgets::name_rect("environment.window", min, ImVec2(min.x + size.x, min.y + size.y));
        again = environment_check_body(hardware_busy, adapters.state().environment_check);
    }
    // End must follow Begin even when Begin returned false; `again` then simply stays false.
    ImGui::End();
    if (!open) window.set_environment_window_open(false);
    if (again) adapters.start_environment_check();
}

}  // namespace qv::ui::pages::devices
