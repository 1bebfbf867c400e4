#include "ui/shell/glfw_frame_context.h"

#include <imgui.h>
#include <imgui_internal.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

// GLFW's X11 accessor (glfw3native.h would pull in the X extension headers); an X window id.
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);

#include <algorithm>

namespace qv::ui::shell {

GlfwFrameContext::GlfwFrameContext(GLFWwindow* window, bool close_requested, std::vector<app::WindowScreenshot> screenshots)
    : window_(window), close_requested_(close_requested), screenshots_(std::move(screenshots)) {}

float GlfwFrameContext::pixels_per_point() const {
    const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
    return scale > 0.0f ? scale : 1.0f;
}

std::vector<app::FrontWindow> GlfwFrameContext::front_windows() const {
    std::vector<app::FrontWindow> windows;
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        // A window drawn later in this frame is only known from the frame before.
        if (!(window->Active || window->WasActive) || window->Hidden || window->RootWindow != window) continue;
        // ImGui's own fallback window is open all frame and never drawn here.
        if (window->IsFallbackWindow) continue;
        // The panels tile the window behind everything else; tooltips follow the mouse.
        if (window->Flags & (ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_Tooltip)) continue;
        std::string title;
        if (!(window->Flags & ImGuiWindowFlags_NoTitleBar)) title.assign(const_cast<const char*>(window->Name), ImGui::FindRenderedTextEnd(window->Name));
        windows.push_back({std::move(title), {window->Pos.x, window->Pos.y, window->Pos.x + window->Size.x, window->Pos.y + window->Size.y}});
    }
    return windows;
}

std::optional<std::uint64_t> GlfwFrameContext::now_unix_ms() const {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    if (since.count() < 0) return std::nullopt;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

float GlfwFrameContext::available_width() const { return ImGui::GetIO().DisplaySize.x; }

app::Rect GlfwFrameContext::screen_rect() const {
    const auto size = ImGui::GetIO().DisplaySize;
    return {0, 0, size.x, size.y};
}

std::optional<std::uintptr_t> GlfwFrameContext::native_window_handle() const {
    const unsigned long handle = glfwGetX11Window(window_);
    if (handle == 0) return std::nullopt;
    return static_cast<std::uintptr_t>(handle);
}

std::optional<app::Size2> GlfwFrameContext::monitor_size() const {
    // The monitor the window is on; without a window manager that is the primary one.
    GLFWmonitor* monitor = glfwGetWindowMonitor(window_);
    if (monitor == nullptr) monitor = glfwGetPrimaryMonitor();
    if (monitor == nullptr) return std::nullopt;
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    if (mode == nullptr) return std::nullopt;
    return app::Size2{static_cast<float>(mode->width), static_cast<float>(mode->height)};
}

std::optional<app::Rect> GlfwFrameContext::window_rect() const {
    int x = 0, y = 0, w = 0, h = 0;
    glfwGetWindowPos(window_, &x, &y);
    glfwGetWindowSize(window_, &w, &h);
    if (w <= 0 || h <= 0) return std::nullopt;
    return app::Rect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w), static_cast<float>(y + h)};
}

void GlfwFrameContext::maximise_window() {
    maximise_requested_ = true;
    glfwMaximizeWindow(window_);
}

void GlfwFrameContext::request_repaint_after(std::chrono::milliseconds delay) {
    next_delay_ = next_delay_ ? std::min(*next_delay_, delay) : delay;
}

}  // namespace qv::ui::shell