#pragma once
// The window of headless frames: a fixed size, never closing, ignoring what a frame asks of it.

#include "app/frame/frame_context.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace qv::testing {

class HeadlessWindow : public app::FrameContext {
public:
    // `fixed_now_unix_ms`: the time every frame reads; without it, the system clock's.
    HeadlessWindow(float width, float height, std::optional<std::uint64_t> fixed_now_unix_ms)
        : width_(width), height_(height), fixed_now_unix_ms_(fixed_now_unix_ms) {}

    std::optional<std::uint64_t> now_unix_ms() const override;
    float available_width() const override { return width_; }
    app::Rect screen_rect() const override { return {0, 0, width_, height_}; }
    std::optional<std::uintptr_t> native_window_handle() const override { return std::nullopt; }
    std::optional<app::Size2> monitor_size() const override { return std::nullopt; }
    std::optional<app::Rect> window_rect() const override { return std::nullopt; }
    bool close_requested() const override { return false; }
    void cancel_close() override {}
    void close_window() override {}
    void maximise_window() override {}
    void request_repaint_after(std::chrono::milliseconds) override {}

private:
    float width_;
    float height_;
    std::optional<std::uint64_t> fixed_now_unix_ms_;
};

}  // namespace qv::testing
