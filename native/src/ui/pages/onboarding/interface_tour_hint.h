#pragma once
// The interface tour's hint card: the stop's title and counter, its explanation, and the
// buttons that move the tour.

#include "app/frame/frame_context.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::onboarding {

// Rings the stop's target, draws the card beside it and returns what the user pressed.
app::view::TourAction paint_interface_tour_hint(const app::TourHint& hint, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::onboarding
