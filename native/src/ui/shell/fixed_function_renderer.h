#pragma once
// Draws ImGui's frames through OpenGL's fixed-function pipeline. It compiles no shader: on a
// software rasteriser the shader compile of ImGui's OpenGL 3 backend was the largest part of
// the time from the window's context to its first frame. Draw lists past 65,536 vertices are
// drawn through their commands' vertex offsets, which ImGui's fixed-function backend ignores.

#include <imgui.h>

namespace qv::ui::shell {

// Tells ImGui what this renderer draws, before the first frame.
void announce_fixed_function_renderer(ImGuiIO& io);

// Draws `data` over the current framebuffer. The frame's colours blend into the framebuffer;
// its alpha is left as cleared, so the window and its screenshots stay opaque.
void render_draw_data(const ImDrawData& data);

}  // namespace qv::ui::shell
