#include "ui/shell/shell.h"

#include "app/startup/running_program.h"
#include "app/view/baked_glyphs.h"
#include "app/view/glyph_demand.h"
#include "app/view/icon_text.h"
#include "app/frame/ui_waker.h"
#include "app/frame/widget_positions.h"
#include "app/window/font_atlas_file.h"
#include "app/startup/termination_request.h"
#include "ui/shell/back_buffer.h"
#include "ui/shell/fixed_function_renderer.h"
#include "ui/shell/font_setup.h"
#include "ui/shell/font_texture.h"
#include "ui/shell/frame_fingerprint.h"
#include "ui/shell/glfw_frame_context.h"
#include "ui/shell/imgui_painter.h"
#include "ui/shell/key_events.h"
#include "ui/shell/scroll_events.h"
#include "ui/shell/style_setup.h"
#include "ui/shell/text_draw_hook.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_impl_glfw.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <utility>

namespace qv::ui::shell {
namespace {

void wake_from_worker() { glfwPostEmptyEvent(); }

void note_fonts(const UiFonts& fonts, app::ShellStartup& startup) {
    // Every pictogram the window draws; one the bundled font lacks is reported at start-up.
    for (auto code : app::view::program_icon_code_points()) {
        if (fonts.icon_font(13)->FindGlyphNoFallback(static_cast<ImWchar>(app::view::bundled_icon_code(code))) == nullptr) {
            startup.missing_icon_glyphs.push_back(code);
        }
    }
    // 繁, of the language menu, is baked whatever the language.
    startup.chinese_font = fonts.system_cjk_font && fonts.body->FindGlyphNoFallback(0x7E41) != nullptr;
}

// The font atlas, baked on its own thread while the window and its OpenGL context are made:
// the two take about as long as each other, and neither needs the other. The thread starts
// once the window system is up (see WindowOptions::window_system_ready).
struct BakedFonts {
    std::unique_ptr<ImFontAtlas> atlas;
    std::unique_ptr<UiFonts> fonts;
    std::chrono::steady_clock::duration build_time{};
};

BakedFonts bake_fonts(app::view::GlyphCoverage coverage, std::optional<std::filesystem::path> cache_file) {
    const auto started = std::chrono::steady_clock::now();
    BakedFonts baked;
    baked.atlas = std::make_unique<ImFontAtlas>();
    baked.fonts = setup_fonts(*baked.atlas, coverage, {}, cache_file);
    baked.build_time = std::chrono::steady_clock::now() - started;
    return baked;
}

// The characters drawn that the fonts lack, while the window is open.
app::view::GlyphDemand* glyph_demand = nullptr;
std::size_t glyphs_missing_in_frame = 0;  // drawn in this frame without a glyph, repeats counted
bool window_exposed = false;  // the window system asked for the window's pixels again

void note_missing_glyphs(const ImFont* font, const char* begin, const char* end) {
    for (const char* s = begin; s < end;) {
        if (static_cast<unsigned char>(*s) < 0x80) {  // ASCII is always baked
            ++s;
            continue;
        }
        unsigned int c = 0;
        const int length = ImTextCharFromUtf8(&c, s, end);
        s += length > 0 ? length : 1;
        if (c != 0 && font->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr) {
            ++glyphs_missing_in_frame;
            glyph_demand->note_missing(c);
        }
    }
}

// Everything that must be undone in reverse order, whatever path leaves run_main_window.
struct GlfwSession {
    bool initialised = false;
    GLFWwindow* window = nullptr;
    bool imgui = false, glfw_backend = false;
    std::unique_ptr<ImFontAtlas> font_atlas;  // lent to the ImGui context, which does not free it
    FontTexture font_texture;
    ~GlfwSession() {
        set_text_draw_hook(nullptr);
        glyph_demand = nullptr;
        app::set_ui_waker(nullptr);
        font_texture.release();  // while the context is current
        if (glfw_backend) ImGui_ImplGlfw_Shutdown();
        if (imgui) ImGui::DestroyContext();
        font_atlas.reset();
        if (window) glfwDestroyWindow(window);
        if (initialised) glfwTerminate();
    }
};

// Bakes the fonts again for `coverage` with the extra characters and puts them in place of the
// old ones. Runs between two frames, when no draw list refers to the old atlas; the pages keep
// their UiFonts.
void rebake_fonts(GlfwSession& session, UiFonts& fonts, app::view::GlyphCoverage coverage,
                  const std::vector<app::view::GlyphRange>& extra) {
    auto atlas = std::make_unique<ImFontAtlas>();
    auto baked = setup_fonts(*atlas, coverage, extra);
    ImGuiIO& io = ImGui::GetIO();
    session.font_texture.upload(*atlas);
    io.Fonts = atlas.get();
    io.FontDefault = baked->body;
    fonts = std::move(*baked);
    session.font_atlas = std::move(atlas);
}

}  // namespace

Status<std::string> run_main_window(const app::WindowOptions& options) {
    const auto& frame_hooks = options.frame_hooks;
    // The stored language decides what the first bake holds.
    const auto inputs = app::startup_inputs_from_environment();
    GlfwSession session;
    glfwSetErrorCallback([](int code, const char* text) { std::fprintf(stderr, "GLFW error %d: %s\n", code, text); });
    if (!glfwInit()) return err(std::string("The window system could not be initialised."));
    session.initialised = true;
    // Every way out waits for the bake when the future is dropped. Runs in place when no
    // thread can be started.
    std::optional<std::filesystem::path> fonts_cache;
    if (inputs.per_user_folder.ok()) fonts_cache = app::font_atlas_file(inputs.per_user_folder.value());
    auto fonts_job = std::async(std::launch::async | std::launch::deferred, bake_fonts,
                                app::view::glyph_coverage_for(inputs.language), std::move(fonts_cache));
    if (options.window_system_ready) options.window_system_ready();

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

    // Construction step 1: fonts and visuals, before anything is drawn. No ImGui context
    // exists until the atlas is baked: ImGui's allocator counts into the current one.
    app::ShellStartup startup;
    BakedFonts baked = fonts_job.get();
    startup.font_atlas_build = baked.build_time;
    session.font_atlas = std::move(baked.atlas);
    const std::unique_ptr<UiFonts> fonts = std::move(baked.fonts);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext(session.font_atlas.get());
    session.imgui = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the shell stores nothing on disk
    io.LogFilename = nullptr;
    io.FontDefault = fonts->body;
    apply_app_style(ImGui::GetStyle());
    note_fonts(*fonts, startup);

    if (!ImGui_ImplGlfw_InitForOpenGL(window, true)) return err(std::string("The window input could not be set up."));
    session.glfw_backend = true;
    install_scroll_recorder(window);
    install_key_queue(window);
    announce_fixed_function_renderer(io);
    // The atlas lives on in the texture; its pixels in memory are not needed again.
    session.font_texture.upload(*io.Fonts);
    app::set_ui_waker(&wake_from_worker);
    app::view::GlyphDemand demand;
    std::size_t baked_extra_glyphs = 0;  // characters the fonts hold beyond the first bake
    glyph_demand = &demand;
    set_text_draw_hook(&note_missing_glyphs);
    app::watch_termination_signals();

    app::RunningProgram app(inputs);
    ImGuiPainter painter(*fonts);
    const auto clear = app::RunningProgram::clear_color();
    for (auto* hook : frame_hooks) hook->window_opened(startup);

    // The next frame runs at the earliest time the last frame asked for (counted from that
    // frame's start), at once on input or on a worker's wake-up.
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> next_frame_at = Clock::now();
    // Screenshots read back after a frame that asked for them, handed to the next frame.
    std::vector<app::WindowScreenshot> screenshots;
    // Asked for in a frame that was not shown: read back after the next one.
    std::vector<std::string> screenshots_asked;
    // What the window shows, and whether the window system lost it since.
    std::optional<std::uint64_t> on_screen;
    glfwSetWindowRefreshCallback(window, [](GLFWwindow*) { window_exposed = true; });
    bool end_requested = false;  // a signal asked the program to end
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
        app::FrameStart start{Clock::now()};
        app.frame_started(frame_hooks, start);
        if (app::take_termination_request()) {
            end_requested = true;
            glfwSetWindowShouldClose(window, GLFW_TRUE);
        }
        if (start.close_window) glfwSetWindowShouldClose(window, GLFW_TRUE);
        const bool close_requested = glfwWindowShouldClose(window);

        deliver_frame_keys();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        app::widget_positions().frame_started();
        app::widget_positions().note_value("fonts.extra_glyphs", static_cast<double>(baked_extra_glyphs));
        glyphs_missing_in_frame = 0;
        GlfwFrameContext ctx(window, close_requested, std::exchange(screenshots, {}));
        app.update(ctx, painter);
        ImGui::Render();
        app::widget_positions().note_value("fonts.missing_glyphs", static_cast<double>(glyphs_missing_in_frame));
        // A frame that turned the window Chinese drew texts the fonts do not hold yet: it is not
        // shown, and the next one, drawn at once from the fonts baked for it, takes its place.
        const auto coverage = app::view::glyph_coverage_for(app.language());
        const bool shown = app::view::coverage_holds(fonts->coverage, coverage);
        screenshots_asked.insert(screenshots_asked.end(), ctx.screenshot_requests().begin(), ctx.screenshot_requests().end());

        if (shown) {
            int width = 0, height = 0;
            glfwGetFramebufferSize(window, &width, &height);
            // A frame that would put the same pixels on screen as the one there is drawn only
            // when its pixels are read.
            const auto fingerprint = frame_fingerprint(*ImGui::GetDrawData(), width, height, clear);
            bool drawn = false;
            const auto draw = [&] {
                if (drawn) return;
                glViewport(0, 0, width, height);
                glClearColor(clear[0], clear[1], clear[2], clear[3]);
                glClear(GL_COLOR_BUFFER_BIT);
                render_draw_data(*ImGui::GetDrawData());
                drawn = true;
            };
            if (fingerprint != on_screen || window_exposed) draw();

            const app::RenderedFrame rendered{width, height, ctx.maximise_requested(), [&] {
                                                  draw();
                                                  return read_back_buffer(width, height);
                                              }};
            for (auto* hook : frame_hooks) hook->frame_rendered(rendered);
            for (std::string& user_data : std::exchange(screenshots_asked, {})) {
                draw();
                screenshots.push_back({std::move(user_data), read_back_buffer(width, height)});
            }
            // A screenshot waits for the frame after it, which must come even without input.
            if (!screenshots.empty()) ctx.request_repaint_after(std::chrono::milliseconds(0));
            if (drawn) {
                glfwSwapBuffers(window);
                on_screen = fingerprint;
                window_exposed = false;
            }
        }
        clear_scroll_events();
        // Characters met in this frame that the fonts lack are drawn from the next bake on.
        bool rebaked = false;
        const auto bake = [&](app::view::GlyphCoverage with) {
            const auto extra = demand.take(Clock::now());
            rebake_fonts(session, *fonts, with, extra);
            rebaked = true;
            on_screen.reset();  // the same vertices may read other pixels of the new atlas
            baked_extra_glyphs = 0;
            for (const auto& range : extra) baked_extra_glyphs += range.last - range.first + 1;
        };
        if (!shown) {
            demand.forget(app::view::system_face_glyph_ranges(coverage));
            bake(coverage);
        } else if (const auto due = demand.due_at(); due && *due <= Clock::now()) {
            bake(fonts->coverage);
        }
        const bool last_frame = close_requested && !ctx.close_cancelled();
        app::FrameEnd end{ctx.next_frame_delay(), last_frame};
        app.frame_ended(frame_hooks, end);

        if (last_frame) break;
        if (close_requested) glfwSetWindowShouldClose(window, GLFW_FALSE);  // the close was cancelled
        // Handled by the next frame, which sees it as a close request.
        if (ctx.close_commanded() || end.close_window) glfwSetWindowShouldClose(window, GLFW_TRUE);
        next_frame_at.reset();
        if (end.next_frame_delay) next_frame_at = start.at + *end.next_frame_delay;
        if (keys_waiting() || rebaked) next_frame_at = Clock::now();  // held keys, or the new glyphs
        if (const auto due = demand.due_at()) {
            const auto at = std::max(*due, Clock::now());
            next_frame_at = next_frame_at ? std::min(*next_frame_at, at) : at;
        }
    }

    app.on_exit(end_requested ? app::ExitCause::EndRequest : app::ExitCause::Closed);
    for (auto* hook : frame_hooks) hook->window_closed();
    return ok_unit();
}

}  // namespace qv::ui::shell
