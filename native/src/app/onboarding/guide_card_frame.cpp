// The floating getting-started card: its step from the live hardware and device state, when it
// shows, and what its buttons start.
#include "app/model/model_controller.h"
#include "app/onboarding/onboarding_controller.h"

#include "app/view/waveform_page.h"
#include "backends/demo/synthetic_capture.h"
#include "capture/waveform.h"

namespace qv::app {

// Tells the demo by the waveform's source, and that test wins: a real workflow stage does not move
// the card off the demo step.
int OnboardingController::current_guide_step() const {
    const bool demo_shown = roads_.main_waveform().source() == backends::demo::kSyntheticSource;
    // The bench is not looked at while the demo's waveform is shown.
    return demo_shown ? view::DEMO_GUIDE_STEP : view::guide_step(roads_.workflow_stage(), false);
}

// Collects the visibility facts, lets view::guide_card_shown decide, and builds the frame only
// after a yes. The final dereference of guide_target has no test of its own: it relies on
// guide_card_shown refusing while target_recorded is false.
std::optional<GuideCardFrame> OnboardingController::guide_card_frame() const {
    const LayoutRects& rects = roads_.layout_rects();
    view::GuideCardInputs in;
    in.guide_open = roads_.setup_guide_active();
    in.tour_running = state_.tour_step.has_value();
    in.other_window_open = roads_.tool_window_open() || state_.support_panel.open;
    in.tab = roads_.central_tab();
    // Without a Help menu request, both halves are needed: the placeholder device with one sample
    // already appended no longer counts as the setup page.
    in.setup_page_shown = roads_.setup_guide_requested() || (model_.selected_device().id == view::PLACEHOLDER_DEVICE_ID &&
                                                             roads_.main_waveform().history().samples_appended() == 0);
    in.target_recorded = rects.guide_target.has_value();
    if (!view::guide_card_shown(in)) return std::nullopt;
    const bool busy = roads_.hardware_jobs_running();
    // Kept apart from busy, which is also true for a chain identification or a CPU job; the
    // waiting line is chosen from both.
    const bool capturing = roads_.workflow_stage() == backends::SetupProgress::Scanning;
    return GuideCardFrame{current_guide_step(), busy, view::guide_waiting_line_shown(busy, capturing), *rects.guide_target};
}

// Works the frame out again, so busy is that of the moment of the action. Only the two hardware
// actions heed it; closing, skipping the pin step and opening the support window also work during
// a job.
void OnboardingController::run_guide_action(view::GuideAction action) {
    const auto frame = guide_card_frame();
    const bool busy = frame && frame->busy;
    switch (action) {
        case view::GuideAction::None: return;
        case view::GuideAction::Close: roads_.set_setup_guide_active(false); return;
        case view::GuideAction::ReadIdcode:
            if (!busy) roads_.read_idcode();
            return;
        case view::GuideAction::EnvironmentCheck:
            if (!busy) roads_.open_environment_check();
            return;
        case view::GuideAction::DemoSupport: state_.support_panel.open = true; return;
        case view::GuideAction::SkipPinStep: roads_.skip_pin_step(); return;
    }
}

}  // namespace qv::app
