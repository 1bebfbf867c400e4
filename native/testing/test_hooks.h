#pragma once
// Hooks for the program's own GUI tests, driven by environment variables and inert otherwise:
//   QV_TEST_SCREENSHOT=<png path>     save the window after QV_TEST_SCREENSHOT_FRAME (default 3) frames
//   QV_TEST_CLOSE_AFTER_MS=<ms>       ask the window to close, as the user would, this long after the
//                                     first frame (and after the screenshot)
//   QV_TEST_REPORT=<json path>        write what the run did when the program exits
//   QV_TEST_BUSY=1                    keep the busy frame cadence
//   QV_TEST_USB_ROOT=<dir>            list USB devices from this tree instead of /sys/bus/usb/devices
// (and the bench session of test_capture_script.h)

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qv::testing {

// A whole decimal number from the environment variable, or nothing when unset or malformed.
std::optional<std::uint64_t> environment_number(const char* name);

struct TestHooks {
    std::optional<std::filesystem::path> screenshot;
    std::uint64_t screenshot_frame = 3;
    std::optional<std::chrono::milliseconds> close_after;
    std::optional<std::filesystem::path> report;
    bool busy = false;
    std::optional<std::filesystem::path> usb_root;

    // Filled during the run.
    std::uint64_t frames = 0;
    std::uint64_t agreement_frames = 0;
    bool maximise_requested = false;
    bool screenshot_taken = false;
    std::string screenshot_error;
    int window_width = 0, window_height = 0;
    std::vector<unsigned> missing_icon_glyphs;
    bool chinese_font = false;
    bool on_exit_ran = false;
    double seconds = 0;       // from the first frame to the exit
    double font_seconds = 0;  // building the font atlas
    double steady_seconds = 0;  // from the end of the first frame to the exit
    std::int64_t last_delay_ms = -1;  // the next-frame delay the last frame asked for
    std::optional<nlohmann::ordered_json> capture;  // what the bench session did

    static TestHooks from_environment();
    void write_report() const;
};

}  // namespace qv::testing