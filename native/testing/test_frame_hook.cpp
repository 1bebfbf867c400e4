/*
 * Turns environment switches into actions at fixed points of the frame loop and records what
 * happened. Opening the window starts the clocks; each frame then passes through started, rendered
 * and ended, where the hook can request the close, take the screenshot and shorten the delay to
 * the next frame. The counters and times gathered on the way are written as JSON when the window
 * closes, so a run that never reaches window_closed leaves no report.
 */
#include "testing/test_frame_hook.h"

#include "app/main_app.h"
#include "app/onboarding/onboarding_controller.h"
#include "app/view/repaint_rule.h"
#include "formats/png/png_image.h"
#include "testing/environment_number.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string_view>

namespace qv::testing {
namespace {

// "a:b:c" as paths; empty pieces are skipped.
std::vector<std::filesystem::path> path_list(const char* paths) {
    std::vector<std::filesystem::path> list;
    std::string_view rest = paths != nullptr ? paths : "";
    while (!rest.empty()) {
        // For "a::b" the first pass adds a and leaves ":b", the second finds a colon at 0 and adds
        // nothing, and the third finds none, adds b and stops.
        const auto colon = rest.find(':');
        if (colon != 0) list.emplace_back(rest.substr(0, colon));
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return list;
}

}  // namespace

TestSwitches TestSwitches::from_environment() {
    TestSwitches switches;
    if (const char* path = std::getenv("QV_TEST_SCREENSHOT"); path && *path) switches.screenshot = path;
    if (auto frame = environment_number("QV_TEST_SCREENSHOT_FRAME")) switches.screenshot_frame = *frame;
    if (auto ms = environment_number("QV_TEST_CLOSE_AFTER_MS")) switches.close_after = std::chrono::milliseconds(*ms);
    if (const char* path = std::getenv("QV_TEST_REPORT"); path && *path) switches.report = path;
    // Exactly "1" turns this on; other values leave it off.
    if (const char* busy = std::getenv("QV_TEST_BUSY")) switches.busy = std::string_view(busy) == "1";
    if (const char* root = std::getenv("QV_TEST_USB_ROOT"); root && *root) switches.usb_root = root;
    if (const char* path = std::getenv("QV_TEST_WIDGETS"); path && *path) switches.widgets = path;
    switches.open_files = path_list(std::getenv("QV_TEST_OPEN_FILE"));
    switches.save_files = path_list(std::getenv("QV_TEST_SAVE_FILE"));
    return switches;
}

TestFrameHook::TestFrameHook(TestSwitches switches) : switches_(std::move(switches)) {
    if (switches_.widgets) widget_report_.emplace(*switches_.widgets);
}

void TestFrameHook::window_opened(const app::ShellStartup& startup) {
    font_seconds_ = startup.font_atlas_build.count();
    for (char32_t code : startup.missing_icon_glyphs) missing_icon_glyphs_.push_back(static_cast<unsigned>(code));
    chinese_font_ = startup.chinese_font;
    // Both start equal, so the steady time is defined even if no frame is rendered; the first
    // rendered frame moves steady_from_ forward.
    first_frame_ = steady_from_ = Clock::now();
}

bool TestFrameHook::screenshot_pending() const {
    // A failed screenshot is no longer pending, so it cannot hold up the timed close.
    return switches_.screenshot && !screenshot_taken_ && screenshot_error_.empty();
}

void TestFrameHook::frame_started(app::MainApp& app, app::FrameStart& start) {
    // A requested screenshot is taken before the window is closed.
    if (switches_.close_after && !closing_ && !screenshot_pending() && start.at - steady_from_ >= *switches_.close_after) {
        // Latched so that the close is requested once, even if the program keeps the window open
        // afterwards.
        closing_ = true;
        start.close_window = true;
    }
    // Noted here because frame_rendered has no access to the app and needs it for its count.
    agreement_frame_ = app.onboarding().agreement_pending();
}

void TestFrameHook::frame_rendered(const app::RenderedFrame& frame) {
    ++frames_;
    // The close timer and steady_seconds_ run from here, which keeps the slow first frame out of
    // both.
    if (frames_ == 1) steady_from_ = Clock::now();
    if (agreement_frame_) ++agreement_frames_;
    maximise_requested_ = maximise_requested_ || frame.maximise_requested;
    frame_width_ = frame.width;
    frame_height_ = frame.height;
    // The count is raised before this test, so the default of 3 captures the third rendered frame.
    if (switches_.screenshot && !screenshot_taken_ && frames_ >= switches_.screenshot_frame) {
        const auto pixels = frame.read_pixels();
        auto saved = formats::png::write_png_rgba(*switches_.screenshot, pixels.width, pixels.height, pixels.rgba);
        screenshot_taken_ = saved.ok();
        if (!saved.ok()) screenshot_error_ = saved.error();
        // These stay 0 in the report unless a screenshot was attempted; frame_width_ and
        // frame_height_ follow every frame.
        window_width_ = frame.width;
        window_height_ = frame.height;
    }
}

void TestFrameHook::frame_ended(app::MainApp& app, app::FrameEnd& end) {
    // After the swap that put the first rendered frame on screen.
    if (frames_ > 0 && !first_frame_shown_) first_frame_shown_ = Clock::now();
    if (widget_report_) widget_report_->after_frame(frames_, frame_width_, frame_height_, app.services().activity().activity_log);
    // The last frame has no successor, so last_delay_ms_ keeps the value from the frame before it.
    if (end.last_frame) return;
    auto& delay = end.next_frame_delay;
    // A missing delay becomes the busy delay, a longer one is cut to it and a shorter one is kept.
    if (switches_.busy)
        delay = std::min(delay.value_or(app::view::BUSY_FRAME_DELAY), app::view::BUSY_FRAME_DELAY);
    // -1 stands for a frame that asked for no delay, which keeps it distinct from a delay of 0.
    last_delay_ms_ = delay ? static_cast<std::int64_t>(delay->count()) : -1;
}

void TestFrameHook::window_closed() {
    on_exit_ran_ = true;
    // Both durations have to be fixed before write_report, which only copies the fields.
    seconds_ = std::chrono::duration<double>(Clock::now() - first_frame_).count();
    steady_seconds_ = std::chrono::duration<double>(Clock::now() - steady_from_).count();
    write_report();
}

void TestFrameHook::write_report() const {
    if (!switches_.report) return;
    nlohmann::ordered_json doc;
    doc["frames"] = frames_;
    doc["agreement_frames"] = agreement_frames_;
    doc["seconds"] = seconds_;
    doc["font_seconds"] = font_seconds_;
    doc["steady_seconds"] = steady_seconds_;
    // The monotonic clock is the machine's, so a parent that read it before starting this
    // process can tell how long the first frame took from the start.
    if (first_frame_shown_)
        doc["first_frame_drawn_at"] = std::chrono::duration<double>(first_frame_shown_->time_since_epoch()).count();
    doc["last_delay_ms"] = last_delay_ms_;
    doc["maximise_requested"] = maximise_requested_;
    doc["screenshot_taken"] = screenshot_taken_;
    doc["screenshot_error"] = screenshot_error_;
    doc["window_width"] = window_width_;
    doc["window_height"] = window_height_;
    doc["missing_icon_glyphs"] = missing_icon_glyphs_;
    doc["chinese_font"] = chinese_font_;
    doc["on_exit_ran"] = on_exit_ran_;
    std::ofstream(*switches_.report, std::ios::trunc) << doc.dump(2);
}

}  // namespace qv::testing
