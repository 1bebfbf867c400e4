// The renderer on a real OpenGL context (a small window on the current X display): what it draws
// lands where ImGui placed it, including past 65,536 vertices in one draw list, and the
// framebuffer's alpha stays as cleared, so the window and its screenshots stay opaque.
#include "ui/shell/fixed_function_renderer.h"
#include "ui/shell/font_texture.h"

#include <gtest/gtest.h>
#include <imgui.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <GL/gl.h>

#include <array>
#include <cstdint>

namespace qv::ui::shell {
namespace {

constexpr int SIZE = 64;

class FixedFunctionRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(glfwInit()) << "needs an X display (run under xvfb-run)";
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
        window_ = glfwCreateWindow(SIZE, SIZE, "renderer test", nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        glfwMakeContextCurrent(window_);
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(SIZE, SIZE);
        io.DeltaTime = 1.0f / 60;
        announce_fixed_function_renderer(io);
        texture_.upload(*io.Fonts);
    }
    void TearDown() override {
        texture_.release();
        if (ImGui::GetCurrentContext() != nullptr) ImGui::DestroyContext();
        if (window_ != nullptr) glfwDestroyWindow(window_);
        glfwTerminate();
    }

    // Clears to opaque grey, draws the frame and reads the pixel at (x, y) from the top left.
    std::array<int, 4> draw_and_read(int x, int y) {
        ImGui::Render();
        glViewport(0, 0, SIZE, SIZE);
        glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        render_draw_data(*ImGui::GetDrawData());
        std::array<std::uint8_t, 4> pixel{};
        glReadBuffer(GL_BACK);
        glReadPixels(x, SIZE - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }

    GLFWwindow* window_ = nullptr;
    FontTexture texture_;
};

TEST_F(FixedFunctionRenderer, BlendsColourOverTheClearAndKeepsTheFramebufferOpaque) {
    ImGui::NewFrame();
    ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(8, 8), ImVec2(24, 24), IM_COL32(255, 0, 0, 128));
    const auto pixel = draw_and_read(16, 16);
    EXPECT_NEAR(pixel[0], (255 * 128 + 51 * 127) / 255, 2);
    EXPECT_NEAR(pixel[1], 51 * 127 / 255, 2);
    EXPECT_EQ(pixel[3], 255);
}

TEST_F(FixedFunctionRenderer, DrawsWhatComesAfterTheFirst65536VerticesOfADrawList) {
    ImGui::NewFrame();
    ImDrawList& list = *ImGui::GetForegroundDrawList();
    // 20,000 rectangles of four vertices each, out of sight; then one in sight.
    for (int i = 0; i < 20'000; ++i) list.AddRectFilled(ImVec2(-20, -20), ImVec2(-10, -10), IM_COL32(0, 0, 255, 255));
    list.AddRectFilled(ImVec2(40, 40), ImVec2(56, 56), IM_COL32(0, 255, 0, 255));
    bool offset_used = false;
    for (const ImDrawCmd& cmd : list.CmdBuffer) offset_used = offset_used || cmd.VtxOffset > 0;
    ASSERT_TRUE(offset_used) << "the list did not need a vertex offset";
    const auto pixel = draw_and_read(48, 48);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 0);
}

}  // namespace
}  // namespace qv::ui::shell
