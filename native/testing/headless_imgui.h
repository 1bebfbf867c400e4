#pragma once
// A Dear ImGui context without a window or a renderer, for the frame tests and benchmarks: the
// program's fonts and style, the font atlas built as a renderer backend builds it at start-up,
// no settings file, frames 1/60 s apart. The caller drives the frames (NewFrame ... Render).

#include "ui/shell/font_setup.h"

#include <imgui.h>

#include <memory>

namespace qv::testing {

// What the missing renderer is taken to support.
enum class HeadlessRenderer {
    Basic,
    // As the program's OpenGL 3 renderer: large draw lists are split by vertex offset.
    WithVertexOffset,
};

class HeadlessImGui {
public:
    // Makes the context current, with `display` as the screen size.
    explicit HeadlessImGui(ImVec2 display, HeadlessRenderer renderer = HeadlessRenderer::Basic);
    ~HeadlessImGui();
    HeadlessImGui(const HeadlessImGui&) = delete;
    HeadlessImGui& operator=(const HeadlessImGui&) = delete;

    const ui::shell::UiFonts& fonts() const { return *fonts_; }

private:
    ImGuiContext* context_ = nullptr;
    // Outlives the context: the atlas was built from its glyph ranges.
    std::unique_ptr<ui::shell::UiFonts> fonts_;
};

}  // namespace qv::testing
