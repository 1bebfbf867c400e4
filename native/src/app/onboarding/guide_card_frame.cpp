// The floating getting-started card: its step from the live hardware and device state, when it
// shows, and what its buttons start.
#include "app/onboarding/onboarding_operations.h"

#include "app/adapters/busy_operations.h"
#include "app/main_app.h"
#include "app/view/waveform_page.h"
#include "backends/demo/synthetic_capture.h"

namespace qv::app {

int current_guide_step(const MainApp& app) {
    const bool demo_shown = app.capture().waveform().source() == backends::demo::kSyntheticSource;
    // The bench is not looked at while the demo's waveform is shown.
    return demo_shown ? view::DEMO_GUIDE_STEP : view::guide_step(app.capture().workflow_stage(app.model().selected_device(), app.window().pin_step_skipped()), false);
}

std::optional<GuideCardFrame> guide_card_frame(const MainApp& app) {
    const auto& window = app.window();
    view::GuideCardInputs in;
    in.guide_open = window.setup_guide_active();
    in.tour_running = app.onboarding.tour_step.has_value();
    in.other_window_open = window.settings_open() || window.extensions_open() || window.environment_window_open() ||
                           app.onboarding.support_panel.open;
    in.tab = window.central_tab();
    in.setup_page_shown = app.model().selected_device().id == view::PLACEHOLDER_DEVICE_ID && app.capture().waveform().history().samples_appended() == 0;
    in.target_recorded = window.layout_rects().guide_target.has_value();
    if (!view::guide_card_shown(in)) return std::nullopt;
    const BusyOperations busy = app.busy();
    const bool jobs = busy.chain_scan_running || busy.cpu_operation_running;
    return GuideCardFrame{current_guide_step(app), jobs || app.capture().state().scan_running, *window.layout_rects().guide_target};
}

void run_guide_action(MainApp& app, view::GuideAction action) {
    const auto frame = guide_card_frame(app);
    const bool busy = frame && frame->busy;
    switch (action) {
        case view::GuideAction::None: return;
        case view::GuideAction::Close: app.window().set_setup_guide_active(false); return;
        case view::GuideAction::ReadIdcode:
            if (!busy) app.capture().check_physical_idcode(app.roads());
            return;
        case view::GuideAction::EnvironmentCheck:
            if (!busy) app.menu().open_environment_check();
            return;
        case view::GuideAction::DemoSupport: app.onboarding.support_panel.open = true; return;
        case view::GuideAction::SkipPinStep: app.window().skip_pin_step(); return;
    }
}

}  // namespace qv::app
