/*
 * Passes each drawing step of a frame on to the page functions, giving them the controllers they
 * need from PanelSources and, for nearly all, the shared fonts. The painter keeps no window state
 * of its own: whether a prompt is open is asked of the window controller in every call. Choices
 * travel back either as a return value, as with the tour hint, or through app.roads, which
 * receives the prompts' answers.
 */
#include "ui/shell/imgui_painter.h"

#include "app/adapters/adapters_controller.h"
#include "app/agent/agent_controller.h"
#include "app/capture/capture_controller.h"
#include "app/compare/compare_controller.h"
#include "app/converter/converter_controller.h"
#include "app/cpu/cpu_controller.h"
#include "app/cpu_debug/cpu_debug_controller.h"
#include "app/mcu/mcu_debug_controller.h"
#include "app/model/model_controller.h"
#include "app/onboarding/onboarding_controller.h"
#include "app/packages/packages_controller.h"
#include "app/panels/panel_roads.h"
#include "app/panels/panel_sources.h"
#include "app/pins/pins_controller.h"
#include "app/recording/recording_controller.h"
#include "app/reports/reports_controller.h"
#include "app/settings/settings_controller.h"
#include "app/shared_services.h"
#include "app/terminal/terminal_controller.h"
#include "app/updater/updater_controller.h"
#include "app/waveform/waveform_report_controller.h"
#include "app/window/window_controller.h"
#include "app/workspace/workspace_controller.h"
#include "app/recording/recording_controller.h"
#include "ui/pages/agent_activity_overlay.h"
#include "ui/pages/agreement_page.h"
#include "ui/pages/devices/environment_check_window.h"
#include "ui/pages/main_panels.h"
#include "ui/pages/onboarding/interface_tour_hint.h"
#include "ui/pages/onboarding/support_window.h"
#include "ui/pages/pins/bus_editor_window.h"
#include "ui/pages/pins/pin_layout_prompt.h"
#include "ui/pages/waveform_view/clear_waveform_prompt.h"

namespace qv::ui::shell {

void ImGuiPainter::agreement_page(app::PanelSources& app, app::FrameContext& ctx, app::AgreementColumn column) {
    pages::draw_agreement_page(app.onboarding, app.chinese(), ctx, column, fonts_);
}

void ImGuiPainter::main_window_panels(app::PanelSources& app, app::FrameContext& ctx) {
    // fonts_ is a reference, so the UiFonts must outlive the painter; a rebake that assigns into
    // the same object reaches the pages without a new painter.
    pages::draw_main_window_panels(app, ctx, fonts_);
}

void ImGuiPainter::pins_drawer_handle(app::PanelSources& app, app::FrameContext&, app::Rect handle) {
    pages::draw_pins_drawer_handle(app, handle, fonts_);
}

app::view::TourAction ImGuiPainter::interface_tour_hint(app::FrameContext&, const app::TourHint& hint) {
    return pages::onboarding::paint_interface_tour_hint(hint, fonts_);
}

void ImGuiPainter::windows_after_layout(app::PanelSources& app, app::FrameContext&) {
    // The agent overlay, the support window and the tool and file
    // windows draw here.
    pages::draw_agent_activity_overlay(app.agent, app.window.layout_rects(), fonts_);
    pages::onboarding::support_window(app.onboarding, app.chinese(), fonts_);
    // The result is handed on in each frame the prompt is open, including those in which the user
    // has not chosen yet.
    if (app.window.clear_waveform_prompt_open()) app.roads.answer_clear_waveform_prompt(pages::waveform_view::clear_waveform_prompt());
    pages::pins::bus_editor_window(app.pins, app.model.devices(), fonts_);
    pages::devices::environment_check_window(app.window, app.adapters, app.roads.busy());
    // Any value other than None draws the same window; which one it was is not passed to it, so
    // answer_layout_prompt gets only the answer.
    if (app.window.layout_prompt() != app::LayoutPrompt::None)
        app.roads.answer_layout_prompt(pages::pins::pin_layout_prompt_window(app.recording.replay_file_name(), app.chinese(), fonts_));
}

}  // namespace qv::ui::shell
