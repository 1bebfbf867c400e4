#include "app/onboarding/interface_tour.h"

#include "app/main_app.h"
#include "onboarding/tour_record.h"

#include <chrono>

namespace qv::app {
namespace {

// The ring pulses while a stop is shown; a stop whose element was not drawn yet asks again at once.
constexpr std::chrono::milliseconds SPOTLIGHT_FRAME_DELAY{50};

}  // namespace

void start_interface_tour(MainApp& app) { app.onboarding.tour_step = 0; }

void prepare_interface_tour_stop(MainApp& app) {
    const auto step = app.onboarding.tour_step;
    if (step && view::tour_opens_pins_drawer(*step, app.window().central_tab() == CentralTab::Cpu)) {
        app.window().set_pins_drawer_open(true);
    }
}

void run_interface_tour(MainApp& app, FrameContext& ctx, FramePainter& painter) {
    if (!app.onboarding.tour_step) return;
    const std::uint64_t position = *app.onboarding.tour_step;
    if (position >= view::TOUR_STOP_COUNT) {
        save_tour_record(app, ctx.now_unix_ms());
        return;
    }
    TourHint hint;
    hint.stop = view::interface_tour_steps()[position];
    hint.position = static_cast<std::size_t>(position);
    hint.content = ctx.screen_rect();
    const auto target = view::tour_target(hint.stop, app.window().layout_rects(), hint.content);
    if (!target) {
        ctx.request_repaint_after(std::chrono::milliseconds(0));
        return;
    }
    hint.target = *target;
    ctx.request_repaint_after(SPOTLIGHT_FRAME_DELAY);
    const auto move = view::tour_move(hint.position, painter.interface_tour_hint(app, ctx, hint));
    if (!move.position) {
        save_tour_record(app, ctx.now_unix_ms());
        return;
    }
    app.onboarding.tour_step = *move.position;
}

void save_tour_record(MainApp& app, std::optional<std::uint64_t> now_unix_ms) {
    app.onboarding.tour_step.reset();
    app.window().set_setup_guide_active(true);
    app.window().open_setup_guide();
    if (!app.onboarding.tour_file) return;
    auto written = onboarding::write_tour_record(*app.onboarding.tour_file, now_unix_ms.value_or(0));
    if (!written.ok()) {
        app.services().log(activity::LogLevel::Warning, std::string(view::TOUR_RECORD_WARNING) + written.error());
    }
}

}  // namespace qv::app
