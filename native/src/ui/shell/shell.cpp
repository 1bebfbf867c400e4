#include "ui/shell/shell.h"

#include "app/main_app.h"
#include "app/frame/ui_waker.h"
#include "platform/usb_devices.h"
#include "ui/shell/font_setup.h"
#include "ui/shell/glfw_frame_context.h"
#include "ui/shell/imgui_painter.h"
#include "ui/shell/screenshot.h"
#include "ui/shell/style_setup.h"
#include "testing/test_capture_script.h"
#include "testing/test_hooks.h"

#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <GL/gl.h>

#include <chrono>
#include <cstdio>

namespace qv::ui::shell {
namespace {

constexpr char32_t ICON_CODE_POINTS[] = {0xE06E, 0xE06F, 0xE106, 0xE4FA, 0xE45F, 0xE154};

void wake_from_worker() { glfwPostEmptyEvent(); }

void note_fonts(const UiFonts& fonts, testing::TestHooks& hooks) {
    for (auto code : ICON_CODE_POINTS) {
        if (fonts.icon_font(13)->FindGlyphNoFallback(static_cast<ImWchar>(code)) == nullptr) {
            hooks.missing_icon_glyphs.push_back(static_cast<unsigned>(code));
        }
    }
    hooks.chinese_font = fonts.regular_system_font.has_value() && fonts.body->FindGlyphNoFallback(0x539F) != nullptr;
}

// Everything that must be undone in reverse order, whatever path leaves run_main_window.
struct GlfwSession {
    bool initialised = false;
    GLFWwindow* window = nullptr;
    bool imgui = false, glfw_backend = false, gl_backend = false;
    ~GlfwSession() {
        app::set_ui_waker(nullptr);
        if (gl_backend) ImGui_ImplOpenGL3_Shutdown();
        if (glfw_backend) ImGui_ImplGlfw_Shutdown();
        if (imgui) ImGui::DestroyContext();
        if (window) glfwDestroyWindow(window);
        if (initialised) glfwTerminate();
    }
};

}  // namespace

Status<std::string> run_main_window(const app::WindowOptions& options) {
    auto hooks = testing::TestHooks::from_environment();
    if (hooks.usb_root) platform::set_usb_devices_root_for_tests(*hooks.usb_root);
    auto capture_script = testing::TestCaptureScript::from_environment();
    GlfwSession session;
    glfwSetErrorCallback([](int code, const char* text) { std::fprintf(stderr, "GLFW error %d: %s\n", code, text); });
    if (!glfwInit()) return err(std::string("The window system could not be initialised."));
    session.initialised = true;

    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    session.window = glfwCreateWindow(static_cast<int>(options.inner_width), static_cast<int>(options.inner_height),
                                      options.title.c_str(), nullptr, nullptr);
    if (session.window == nullptr) return err(std::string("The main window could not be created."));
    GLFWwindow* window = session.window;
    glfwSetWindowSizeLimits(window, static_cast<int>(options.min_inner_width), static_cast<int>(options.min_inner_height),
                            GLFW_DONT_CARE, GLFW_DONT_CARE);
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);  // frames are paced by the repaint requests, not by the display

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    session.imgui = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the shell stores nothing on disk
    io.LogFilename = nullptr;

    // Construction step 1: fonts and visuals, before anything is drawn.
    const auto fonts_started = std::chrono::steady_clock::now();
    auto fonts = setup_fonts(io);
    io.Fonts->Build();
    hooks.font_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - fonts_started).count();
    apply_app_style(ImGui::GetStyle());
    note_fonts(*fonts, hooks);

    if (!ImGui_ImplGlfw_InitForOpenGL(window, true)) return err(std::string("The window input could not be set up."));
    session.glfw_backend = true;
    if (!ImGui_ImplOpenGL3_Init("#version 130")) return err(std::string("The OpenGL renderer could not be set up."));
    session.gl_backend = true;
    app::set_ui_waker(&wake_from_worker);

    auto app = app::MainApp::create(app::startup_inputs_from_environment());
    ImGuiPainter painter(*fonts);
    const auto clear = app::MainApp::clear_color();

    // The next frame runs at the earliest time the last frame asked for (counted from that
    // frame's start), at once on input or on a worker's wake-up.
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> next_frame_at = Clock::now();
    const auto first_frame = Clock::now();
    bool closing_by_hook = false;
    auto steady_from = first_frame;  // the end of the first frame, which also uploads the fonts
    for (;;) {
        if (!glfwWindowShouldClose(window)) {
            if (!next_frame_at) {
                glfwWaitEvents();
            } else if (const auto now = Clock::now(); *next_frame_at > now) {
                glfwWaitEventsTimeout(std::chrono::duration<double>(*next_frame_at - now).count());
            } else {
                glfwPollEvents();
            }
        }
        const auto frame_start = Clock::now();
        // A requested screenshot is taken before the hook closes the window.
        const bool screenshot_pending = hooks.screenshot && !hooks.screenshot_taken && hooks.screenshot_error.empty();
        if (hooks.close_after && !closing_by_hook && !screenshot_pending && frame_start - steady_from >= *hooks.close_after) {
            closing_by_hook = true;
            glfwSetWindowShouldClose(window, GLFW_TRUE);
        }
        const bool close_requested = glfwWindowShouldClose(window);

        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        GlfwFrameContext ctx(window, close_requested);
        const bool agreement_frame = app.onboarding.agreement_pending;
        app.update(ctx, painter);
        ImGui::Render();

        int width = 0, height = 0;
        glfwGetFramebufferSize(window, &width, &height);
        glViewport(0, 0, width, height);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

        ++hooks.frames;
        if (hooks.frames == 1) steady_from = Clock::now();
        if (agreement_frame) ++hooks.agreement_frames;
        hooks.maximise_requested = hooks.maximise_requested || ctx.maximise_requested();
        if (hooks.screenshot && !hooks.screenshot_taken && hooks.frames >= hooks.screenshot_frame) {
            auto saved = save_framebuffer_png(*hooks.screenshot, width, height);
            hooks.screenshot_taken = saved.ok();
            if (!saved.ok()) hooks.screenshot_error = saved.error();
            hooks.window_width = width;
            hooks.window_height = height;
        }
        glfwSwapBuffers(window);
        if (capture_script.active() && !hooks.capture && capture_script.after_frame(app)) {
            hooks.capture = capture_script.report();
            glfwSetWindowShouldClose(window, GLFW_TRUE);
        }

        if (close_requested) {
            if (!ctx.close_cancelled()) break;
            glfwSetWindowShouldClose(window, GLFW_FALSE);
        }
        if (ctx.close_commanded()) glfwSetWindowShouldClose(window, GLFW_TRUE);  // handled by the next frame
        auto delay = ctx.next_frame_delay();
        const bool bench_session_running = capture_script.active() && !hooks.capture;
        if (hooks.busy || bench_session_running)
            delay = std::min(delay.value_or(app::view::BUSY_FRAME_DELAY), app::view::BUSY_FRAME_DELAY);
        next_frame_at.reset();
        if (delay) next_frame_at = frame_start + *delay;
        hooks.last_delay_ms = delay ? static_cast<std::int64_t>(delay->count()) : -1;
    }

    app.on_exit();
    hooks.on_exit_ran = true;
    hooks.seconds = std::chrono::duration<double>(Clock::now() - first_frame).count();
    hooks.steady_seconds = std::chrono::duration<double>(Clock::now() - steady_from).count();
    hooks.write_report();
    return ok_unit();
}

}  // namespace qv::ui::shell