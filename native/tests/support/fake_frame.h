#pragma once
// A frame without a window for MainApp::update in tests: fixed time and geometry, and a record
// of what the frame asked the window to do.

#include "app/frame/frame_context.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace qv::test {

class FakeFrame : public app::FrameContext {
public:
    std::optional<std::uint64_t> now = 1'800'000'000'000;
    float width = 1440;
    std::optional<std::uintptr_t> handle;
    std::optional<app::Size2> monitor;
    std::optional<app::Rect> window;
    bool close = false;
    bool cancelled = false, closed = false, maximised = false;
    std::vector<std::chrono::milliseconds> repaints;

    std::optional<std::uint64_t> now_unix_ms() const override { return now; }
    float available_width() const override { return width; }
    app::Rect screen_rect() const override { return {0, 0, width, 900}; }
    std::optional<std::uintptr_t> native_window_handle() const override { return handle; }
    std::optional<app::Size2> monitor_size() const override { return monitor; }
    std::optional<app::Rect> window_rect() const override { return window; }
    bool close_requested() const override { return close; }
    void cancel_close() override { cancelled = true; }
    void close_window() override { closed = true; }
    void maximise_window() override { maximised = true; }
    void request_repaint_after(std::chrono::milliseconds d) override { repaints.push_back(d); }
};

}  // namespace qv::test
