// The interface tour's road through the frame: started at first run or from the Help menu, one
// stop per frame ringed and explained, ended by the card's buttons with the record written.
#include "app/onboarding/onboarding_controller.h"

#include "app/view/interface_tour.h"
#include "onboarding/tour_record.h"
#include "waveform/capture_status.h"

#include <chrono>

namespace qv::app {
namespace {

// The ring pulses while a stop is shown; a stop whose element was not drawn yet asks again at once.
constexpr std::chrono::milliseconds SPOTLIGHT_FRAME_DELAY{50};

}  // namespace

void OnboardingController::read_tour_record(const Result<std::filesystem::path, std::string>& per_user_folder) {
    auto tour = onboarding::read_tour_at_startup(per_user_folder);
    state_.tour_step = tour.tour_step;
    state_.tour_file = std::move(tour.file);
}

void OnboardingController::prepare_tour_stop() {
    const auto step = state_.tour_step;
    if (step && view::tour_opens_pins_drawer(*step, roads_.central_tab() == CentralTab::Cpu)) roads_.open_pins_drawer();
}

void OnboardingController::run_tour(FrameContext& ctx, FramePainter& painter) {
    if (!state_.tour_step) return;
    // A window opened over the panels pauses the tour: its ring and card would lie across the
    // window, or under it out of reach. It goes on where it was once the window closes.
    if (roads_.tool_window_open() || state_.support_panel.open) return;
    const std::uint64_t position = *state_.tour_step;
    if (position >= view::TOUR_STOP_COUNT) {
        save_tour_record(ctx.now_unix_ms());
        return;
    }
    TourHint hint;
    hint.stop = view::interface_tour_steps()[position];
    hint.position = static_cast<std::size_t>(position);
    hint.content = ctx.screen_rect();
    const auto target = view::tour_target(hint.stop, roads_.layout_rects(), hint.content);
    if (!target) {
        ctx.request_repaint_after(std::chrono::milliseconds(0));
        return;
    }
    hint.target = *target;
    ctx.request_repaint_after(SPOTLIGHT_FRAME_DELAY);
    const auto move = view::tour_move(hint.position, painter.interface_tour_hint(ctx, hint));
    if (!move.position) {
        save_tour_record(ctx.now_unix_ms());
        return;
    }
    state_.tour_step = *move.position;
}

void OnboardingController::save_tour_record(std::optional<std::uint64_t> now_unix_ms) {
    state_.tour_step.reset();
    roads_.set_setup_guide_active(true);
    // The guide page takes the place of an empty waveform only: a tour run again from the Help
    // menu over a capture, a recording or another tab leaves the user where they were.
    if (roads_.central_tab() == CentralTab::Waveform && waveform::retained_sample_count(roads_.main_waveform().history()) == 0)
        roads_.open_setup_guide();
    if (!state_.tour_file) return;
    auto written = onboarding::write_tour_record(*state_.tour_file, now_unix_ms.value_or(0));
    if (!written.ok()) {
        services_.log(activity::LogLevel::Warning, std::string(view::TOUR_RECORD_WARNING) + written.error());
    }
}

}  // namespace qv::app
