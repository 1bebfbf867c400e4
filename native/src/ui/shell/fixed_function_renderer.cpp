/*
 * Replays ImGui's draw lists as indexed triangles through OpenGL's client arrays. render_draw_data
 * sets the state, runs the commands in list order, where a callback may draw for itself or ask for
 * the state again, and then resets what would disturb later OpenGL work. It needs a current
 * context, and the commands' texture IDs must be OpenGL texture names.
 */
#include "ui/shell/fixed_function_renderer.h"

#include <GL/gl.h>

#include <cstdint>

namespace qv::ui::shell {
namespace {

// Blending as ImGui draws it, no depth or culling, the commands' clip rectangles as scissors,
// and the display rectangle mapped onto the framebuffer.
void set_up_render_state(const ImDrawData& data, int fb_width, int fb_height) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The blend function applies to alpha as well: half-transparent over opaque would store 0.5 *
    // 0.5 + 1 * 0.5 = 0.75. Masking alpha prevents that.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_SCISSOR_TEST);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    // Modulate multiplies the texel by the vertex colour, so a white texel leaves a plain shape's
    // colour unchanged.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glViewport(0, 0, fb_width, fb_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const ImVec2 min = data.DisplayPos;
    const ImVec2 max{data.DisplayPos.x + data.DisplaySize.x, data.DisplayPos.y + data.DisplaySize.y};
    // Bottom and top are swapped because ImGui's y grows downwards: on a 600-high display at the
    // origin, y 0 lands on the top edge.
    glOrtho(min.x, max.x, max.y, min.y, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// What the rest of the shell expects of the context between frames.
void restore_defaults() {
    // glClear obeys the colour mask and the scissor, so leaving either set would limit the next
    // clear.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

void draw_command(const ImDrawCmd& cmd, const ImDrawVert* vertices, const ImDrawIdx* indices, const ImDrawData& data,
                  int fb_height) {
    const ImVec2 offset = data.DisplayPos, scale = data.FramebufferScale;
    // Clip rectangles are in display coordinates: with an offset of 100 and a scale of 2, x 150
    // becomes pixel 100.
    const ImVec2 clip_min{(cmd.ClipRect.x - offset.x) * scale.x, (cmd.ClipRect.y - offset.y) * scale.y};
    const ImVec2 clip_max{(cmd.ClipRect.z - offset.x) * scale.x, (cmd.ClipRect.w - offset.y) * scale.y};
    // Besides saving work, this keeps negative sizes from glScissor, which rejects them.
    if (clip_max.x <= clip_min.x || clip_max.y <= clip_min.y) return;
    // OpenGL counts the scissor from the bottom: in a 600-high framebuffer, a clip from y 100 to
    // 150 starts at 450.
    glScissor(static_cast<int>(clip_min.x), static_cast<int>(fb_height - clip_max.y),
              static_cast<int>(clip_max.x - clip_min.x), static_cast<int>(clip_max.y - clip_min.y));
    // Indices count from the command's own offset, so the arrays are set for each command: index
    // 10 at offset 70,000 reads vertex 70,010.
    const ImDrawVert* first = vertices + cmd.VtxOffset;
    glVertexPointer(2, GL_FLOAT, sizeof(ImDrawVert), &first->pos);
    glTexCoordPointer(2, GL_FLOAT, sizeof(ImDrawVert), &first->uv);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(ImDrawVert), &first->col);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(cmd.GetTexID())));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                   sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, indices + cmd.IdxOffset);
}

}  // namespace

void announce_fixed_function_renderer(ImGuiIO& io) {
    io.BackendRendererName = "quellmar-vorn fixed-function OpenGL";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
}

void render_draw_data(const ImDrawData& data) {
    const int fb_width = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
    const int fb_height = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
    if (fb_width <= 0 || fb_height <= 0) return;
    set_up_render_state(data, fb_width, fb_height);
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            // Tested first, because this value is a marker and not a function that can be called.
            if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
                set_up_render_state(data, fb_width, fb_height);
            } else if (cmd.UserCallback != nullptr) {
                cmd.UserCallback(&list, &cmd);
            } else {
                draw_command(cmd, list.VtxBuffer.Data, list.IdxBuffer.Data, data, fb_height);
            }
        }
    }
    restore_defaults();
}

}  // namespace qv::ui::shell
