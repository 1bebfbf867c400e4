#pragma once
// The frame hook of the program's own GUI tests, driven by environment variables and inert
// otherwise:
//   QV_TEST_SCREENSHOT=<png path>     save the window after QV_TEST_SCREENSHOT_FRAME (default 3) frames
//   QV_TEST_CLOSE_AFTER_MS=<ms>       ask the window to close, as the user would, this long after the
//                                     first frame (and after the screenshot)
//   QV_TEST_REPORT=<json path>        write what the run did when the window has closed
//   QV_TEST_BUSY=1                    keep the busy frame cadence
//   QV_TEST_USB_ROOT=<dir>            list USB devices from this tree instead of /sys/bus/usb/devices
//   QV_TEST_WIDGETS=<json path>       write where named widgets were drawn (widget_report.h)
//   QV_TEST_OPEN_FILE=<path>[:<path>...]  answer each Open file dialog with the first of these
//                                     files whose extension the dialog offers (else the first)
//   QV_TEST_SAVE_FILE=<path>[:<path>...]  answer each Save file dialog with the first of these
//                                     paths whose extension the dialog asks for (else the first)

#include "app/frame/frame_hook.h"
#include "testing/widget_report.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qv::testing {

// What the environment asks of the run.
struct TestSwitches {
    std::optional<std::filesystem::path> screenshot;
    std::uint64_t screenshot_frame = 3;
    std::optional<std::chrono::milliseconds> close_after;
    std::optional<std::filesystem::path> report;
    bool busy = false;
    std::optional<std::filesystem::path> usb_root;
    std::optional<std::filesystem::path> widgets;
    std::vector<std::filesystem::path> open_files;
    std::vector<std::filesystem::path> save_files;

    static TestSwitches from_environment();
};

class TestFrameHook : public app::FrameHook {
public:
    explicit TestFrameHook(TestSwitches switches);

    void window_opened(const app::ShellStartup& startup) override;
    void frame_started(app::MainApp& app, app::FrameStart& start) override;
    void frame_rendered(const app::RenderedFrame& frame) override;
    void frame_ended(app::MainApp& app, app::FrameEnd& end) override;
    void window_closed() override;

private:
    using Clock = std::chrono::steady_clock;
    bool screenshot_pending() const;
    void write_report() const;

    TestSwitches switches_;
    std::optional<WidgetReport> widget_report_;
    bool closing_ = false;
    bool agreement_frame_ = false;
    Clock::time_point first_frame_;
    Clock::time_point steady_from_;  // the end of the first frame, which also uploads the fonts
    std::optional<Clock::time_point> first_frame_shown_;  // the first rendered frame swapped in

    // What the run did, for the report.
    std::uint64_t frames_ = 0;
    std::uint64_t agreement_frames_ = 0;
    bool maximise_requested_ = false;
    bool screenshot_taken_ = false;
    std::string screenshot_error_;
    int window_width_ = 0, window_height_ = 0;
    int frame_width_ = 0, frame_height_ = 0;  // the last frame's framebuffer
    std::vector<unsigned> missing_icon_glyphs_;
    bool chinese_font_ = false;
    bool on_exit_ran_ = false;
    double seconds_ = 0;              // from the first frame to the exit
    double font_seconds_ = 0;         // building the font atlas
    double steady_seconds_ = 0;       // from the end of the first frame to the exit
    std::int64_t last_delay_ms_ = -1;  // the next-frame delay the last frame asked for
};

}  // namespace qv::testing
