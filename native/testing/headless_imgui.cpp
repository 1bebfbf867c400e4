#include "testing/headless_imgui.h"

#include "ui/shell/style_setup.h"

namespace qv::testing {

HeadlessImGui::HeadlessImGui(ImVec2 display, HeadlessRenderer renderer) : context_(ImGui::CreateContext()) {
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = display;
    io.DeltaTime = 1.0f / 60.0f;
    if (renderer == HeadlessRenderer::WithVertexOffset) io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    fonts_ = ui::shell::setup_fonts(io);
    // What a renderer backend asks for at start-up; ImGui's first frame requires a built atlas.
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    ui::shell::apply_app_style(ImGui::GetStyle());
}

HeadlessImGui::~HeadlessImGui() { ImGui::DestroyContext(context_); }

}  // namespace qv::testing
