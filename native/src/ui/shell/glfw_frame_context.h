#pragma once
// The frame context over GLFW and ImGui: one object per frame, on the UI thread.

#include "app/frame/frame_context.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct GLFWwindow;

namespace qv::ui::shell {

class GlfwFrameContext : public app::FrameContext {
public:
    // `screenshots`: what earlier frames asked for, delivered to this one.
    GlfwFrameContext(GLFWwindow* window, bool close_requested, std::vector<app::WindowScreenshot> screenshots = {});

    std::optional<std::uint64_t> now_unix_ms() const override;
    float available_width() const override;
    app::Rect screen_rect() const override;
    std::optional<std::uintptr_t> native_window_handle() const override;
    std::optional<app::Size2> monitor_size() const override;
    std::optional<app::Rect> window_rect() const override;
    bool close_requested() const override { return close_requested_; }
    void cancel_close() override { close_cancelled_ = true; }
    void close_window() override { close_commanded_ = true; }
    void maximise_window() override;
    void request_repaint_after(std::chrono::milliseconds delay) override;
    float pixels_per_point() const override;
    void request_screenshot(std::string user_data) override { screenshot_requests_.push_back(std::move(user_data)); }
    std::vector<app::WindowScreenshot> take_screenshots() override { return std::exchange(screenshots_, {}); }
    std::vector<app::FrontWindow> front_windows() const override;

    bool close_cancelled() const { return close_cancelled_; }
    bool close_commanded() const { return close_commanded_; }
    bool maximise_requested() const { return maximise_requested_; }
    // The shortest delay any part of the frame asked for (none: wait for input).
    std::optional<std::chrono::milliseconds> next_frame_delay() const { return next_delay_; }
    // The user data of every screenshot this frame asked for.
    const std::vector<std::string>& screenshot_requests() const { return screenshot_requests_; }

private:
    GLFWwindow* window_;
    bool close_requested_;
    bool close_cancelled_ = false;
    bool close_commanded_ = false;
    bool maximise_requested_ = false;
    std::optional<std::chrono::milliseconds> next_delay_;
    std::vector<app::WindowScreenshot> screenshots_;
    std::vector<std::string> screenshot_requests_;
};

}  // namespace qv::ui::shell