#pragma once
// Frame hooks: code that rides along the window shell's frame loop without being part of the
// window (the program's test driver, a per-frame command pump). The shell calls every hook it
// was given, in the order given, on the UI thread; with none it runs exactly as it would alone.
// Every call has an empty default, so a hook overrides only what it needs.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qv::app {

class MainApp;

// What the shell set up before the first frame.
struct ShellStartup {
    std::chrono::duration<double> font_atlas_build{};  // time spent building the font atlas
    std::vector<char32_t> missing_icon_glyphs;         // icons the shell draws that the icon font lacks
    bool chinese_font = false;                         // a Traditional Chinese system font was merged
};

// A frame about to run: nothing polled or drawn yet.
struct FrameStart {
    std::chrono::steady_clock::time_point at;
    // Set by a hook: this frame carries a close request, as when the user closes the window
    // (so the close guard still applies).
    bool close_window = false;
};

// The rendered frame's pixels, rows top to bottom, four bytes (RGBA) each.
struct FramePixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// A frame drawn into the back buffer and not yet shown.
struct RenderedFrame {
    int width = 0, height = 0;        // the framebuffer, in pixels
    bool maximise_requested = false;  // the frame asked for the window to be maximised
    // Reads the back buffer; callable only during frame_rendered.
    std::function<FramePixels()> read_pixels;
};

// A frame shown on screen.
struct FrameEnd {
    // When the next frame runs, counted from this frame's start (none: on input only). A hook
    // may shorten it; lengthening it would delay what the frame asked for.
    std::optional<std::chrono::milliseconds> next_frame_delay;
    // The window closes after this frame: no next frame follows.
    bool last_frame = false;
    // Set by a hook: the next frame carries a close request, as when the user closes the window.
    bool close_window = false;
};

class FrameHook {
public:
    virtual ~FrameHook() = default;

    // Once, after the window and MainApp exist and before the first frame.
    virtual void window_opened(const ShellStartup&) {}
    virtual void frame_started(MainApp&, FrameStart&) {}
    virtual void frame_rendered(const RenderedFrame&) {}
    virtual void frame_ended(MainApp&, FrameEnd&) {}
    // Once, after the window has closed and MainApp::on_exit has run.
    virtual void window_closed() {}
};

}  // namespace qv::app
