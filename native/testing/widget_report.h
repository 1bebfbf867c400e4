#pragma once
// QV_TEST_WIDGETS=<json path>: switches the widget registry on and, after every frame whose
// published set of named widgets or the window's size changed (and at least every 100 ms while
// frames come, so that a test can tell a layout that stands still from a report not yet
// rewritten), rewrites the file (temporary name, then rename) with
//   {"frame": n, "window": {"w": .., "h": ..}, "widgets": {name: [x0, y0, x1, y1]},
//    "values": {name: number}, "log": [activity-log message, oldest first]}
// where n counts frames from 1 and names the frame that drew the set. The GUI tests read it to
// click where a person would and to compute where the view must have drawn something.

#include "activity/activity_log.h"
#include "app/frame/widget_positions.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace qv::testing {

class WidgetReport {
public:
    // Turns the registry on.
    explicit WidgetReport(std::filesystem::path path);

    // After frame `frame` (counted from 1) rendered at the given framebuffer size. The registry
    // publishes a frame's set when the next frame starts, so this writes frame - 1's set.
    // `log` is the application's activity log after that frame.
    void after_frame(std::uint64_t frame, int width, int height, const activity::ActivityLog& log);

private:
    std::filesystem::path path_;
    int drawn_width_ = 0, drawn_height_ = 0;  // the size the published set was drawn at
    int next_width_ = 0, next_height_ = 0;
    static constexpr std::chrono::milliseconds kHeartbeat{100};
    bool written_ = false;
    std::chrono::steady_clock::time_point written_at_;
    int written_width_ = 0, written_height_ = 0;
    std::map<std::string, app::WidgetRect, std::less<>> last_rects_;
    std::map<std::string, double, std::less<>> last_values_;
    std::uint64_t last_log_sequence_ = 0;
};

}  // namespace qv::testing
