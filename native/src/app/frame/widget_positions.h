#pragma once
// Where named widgets were drawn in the last frame. Off unless a test switches it on: the GUI
// tests read the positions to click where a person would; a user's run records nothing.

#include <map>
#include <string>
#include <string_view>

namespace qv::app {

struct WidgetRect {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    friend bool operator==(const WidgetRect&, const WidgetRect&) = default;
};

class WidgetPositions {
public:
    void enable() { enabled_ = true; }
    bool enabled() const { return enabled_; }
    // Records the widget's rectangle for this frame; a later note of the same name replaces it.
    void note(std::string_view name, WidgetRect rect);
    // Numbers or texts of the view that the tests compare against the pixels (e.g. the window).
    void note_value(std::string_view name, double value);
    // Called when a frame starts: what the previous frame drew becomes the published set.
    void frame_started();

    const std::map<std::string, WidgetRect, std::less<>>& last_frame() const { return published_; }
    const std::map<std::string, double, std::less<>>& last_frame_values() const { return published_values_; }

private:
    bool enabled_ = false;
    std::map<std::string, WidgetRect, std::less<>> current_, published_;
    std::map<std::string, double, std::less<>> current_values_, published_values_;
};

// The one registry of the UI thread.
WidgetPositions& widget_positions();

}  // namespace qv::app
