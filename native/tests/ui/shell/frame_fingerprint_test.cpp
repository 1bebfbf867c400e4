// A frame is drawn again only when its fingerprint differs from the one on screen: every change
// a person could see must change it, and the same frame drawn twice must not.
#include "ui/shell/frame_fingerprint.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <functional>

namespace qv::ui::shell {
namespace {

struct Scene {
    float window_x = 10;
    const char* text = "Idle";
    ImU32 line = IM_COL32(200, 200, 200, 255);
    float clip_width = 300;
};

constexpr std::array<float, 4> GREY = {0.1f, 0.1f, 0.1f, 1.0f};

// Draws `scene` as a frame and returns its fingerprint for a framebuffer of the given size.
std::uint64_t fingerprint_of(const Scene& scene, int width = 800, int height = 600,
                             const std::array<float, 4>& clear = GREY) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(scene.window_x, 10));
    ImGui::SetNextWindowSize(ImVec2(320, 200));
    ImGui::Begin("scene", nullptr, ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextUnformatted(scene.text);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.PushClipRect(ImVec2(0, 0), ImVec2(scene.clip_width, 600));
    list.AddLine(ImVec2(20, 80), ImVec2(200, 80), scene.line);
    list.PopClipRect();
    ImGui::End();
    ImGui::Render();
    return frame_fingerprint(*ImGui::GetDrawData(), width, height, clear);
}

TEST(FrameFingerprint, TheSameFrameMatchesAndEveryVisibleChangeDiffers) {
    ImGui::CreateContext();
    ImGui::GetIO().Fonts->AddFontDefault();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    fingerprint_of({});  // the first frame settles the window
    const auto base = fingerprint_of({});
    EXPECT_EQ(fingerprint_of({}), base) << "nothing changed";

    const struct {
        const char* what;
        std::function<std::uint64_t()> frame;
    } changes[] = {
        {"a text", [] { return fingerprint_of({.text = "Busy"}); }},
        {"a colour", [] { return fingerprint_of({.line = IM_COL32(200, 0, 0, 255)}); }},
        {"a position", [] { return fingerprint_of({.window_x = 11}); }},
        {"a clip rectangle", [] { return fingerprint_of({.clip_width = 100}); }},
        {"the framebuffer", [] { return fingerprint_of({}, 800, 601); }},
        {"the clear colour", [] { return fingerprint_of({}, 800, 600, {0.2f, 0.1f, 0.1f, 1.0f}); }},
    };
    for (const auto& change : changes) {
        EXPECT_NE(change.frame(), base) << change.what;
        fingerprint_of({});  // back to the base scene, which settles again
        EXPECT_EQ(fingerprint_of({}), base) << "after " << change.what;
    }
    ImGui::DestroyContext();
}

}  // namespace
}  // namespace qv::ui::shell
