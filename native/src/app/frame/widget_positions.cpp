/*
 * Notes fill the current maps while a frame draws, and frame_started publishes them whole, so
 * readers never see a half-drawn frame.
 */
#include "app/frame/widget_positions.h"

namespace qv::app {

void WidgetPositions::note(std::string_view name, WidgetRect rect) {
    if (!enabled_) return;
    current_.insert_or_assign(std::string(name), rect);
}

void WidgetPositions::note_value(std::string_view name, double value) {
    if (!enabled_) return;
    current_values_.insert_or_assign(std::string(name), value);
}

void WidgetPositions::frame_started() {
    if (!enabled_) return;
    // After the swap, clearing drops the older set, so a widget no longer drawn disappears.
    published_.swap(current_);
    current_.clear();
    published_values_.swap(current_values_);
    current_values_.clear();
}

WidgetPositions& widget_positions() {
    static WidgetPositions registry;
    return registry;
}

}  // namespace qv::app
