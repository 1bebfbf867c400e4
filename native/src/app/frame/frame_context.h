#pragma once
// What a frame needs of the window shell, so that frames run headless in tests: time, input
// facts, window commands and the next-frame request. The shell implements it over GLFW.

#include "app/frame/frame_hook.h"
#include "app/view/interface_tour.h"
#include "app/window/layout_rects.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::app {

// A screenshot of the whole window, asked for in an earlier frame, with the text it was asked with.
struct WindowScreenshot {
    std::string user_data;
    FramePixels image;
};

// A window drawn in front of the main window's panels, in this frame or the one before: a
// floating window, a menu or a popup. Tooltips are not counted: they follow the mouse.
struct FrontWindow {
    std::string title;  // what its title bar shows; empty when it has none
    Rect rect;
};

class FrameContext {
public:
    virtual ~FrameContext() = default;

    // Milliseconds since 1970 from the precise system clock; absent before 1970.
    virtual std::optional<std::uint64_t> now_unix_ms() const = 0;
    // Width available to the root region of the window, in points.
    virtual float available_width() const = 0;
    // The whole screen area of the window's contents.
    virtual Rect screen_rect() const = 0;
    // The native handle of the window, when the shell can supply one.
    virtual std::optional<std::uintptr_t> native_window_handle() const = 0;
    // Monitor size and window rectangle; absent until the platform knows them.
    virtual std::optional<Size2> monitor_size() const = 0;
    virtual std::optional<Rect> window_rect() const = 0;
    // True when this frame's input carries a close request for the window.
    virtual bool close_requested() const = 0;

    virtual void cancel_close() = 0;
    virtual void close_window() = 0;
    virtual void maximise_window() = 0;
    // The shell runs the next frame at the earliest time any request of the frame asked for.
    virtual void request_repaint_after(std::chrono::milliseconds delay) = 0;

    // Physical pixels per GUI point (1 unless the display scales).
    virtual float pixels_per_point() const { return 1.0f; }
    // Asks for a screenshot of this frame as rendered; it arrives in a later frame's results.
    virtual void request_screenshot(std::string /*user_data*/) {}
    // The screenshots delivered to this frame; each is handed out once.
    virtual std::vector<WindowScreenshot> take_screenshots() { return {}; }
    // The windows in front of the panels, which a screenshot of the window shows over them.
    virtual std::vector<FrontWindow> front_windows() const { return {}; }
};

struct PanelSources;

// One stop of the interface tour as the frame hands it to the painter.
struct TourHint {
    view::TourStop stop = view::TourStop::PinsDrawer;
    std::size_t position = 0;  // counted from 0
    std::size_t count = view::TOUR_STOP_COUNT;
    Rect target;   // ringed by the spotlight
    Rect content;  // the window's content area, which the card stays inside
};

// The drawing side of a frame (ImGui in the program, a recorder in tests).
class FramePainter {
public:
    virtual ~FramePainter() = default;
    virtual void agreement_page(PanelSources& app, FrameContext& ctx, AgreementColumn column) = 0;
    // The panels of the skeleton and their contents; records the layout rectangles.
    virtual void main_window_panels(PanelSources& app, FrameContext& ctx) = 0;
    // The Pins drawer handle at the given rectangle.
    virtual void pins_drawer_handle(PanelSources& app, FrameContext& ctx, Rect handle) = 0;
    // The spotlight around the stop's target and the hint card beside it; the card's request.
    virtual view::TourAction interface_tour_hint(FrameContext& ctx, const TourHint& hint) = 0;
    // Overlays, support window and the tool and file windows that follow the layout.
    virtual void windows_after_layout(PanelSources& app, FrameContext& ctx) = 0;
};

}  // namespace qv::app