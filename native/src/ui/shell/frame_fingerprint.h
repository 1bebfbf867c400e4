#pragma once
// What a frame puts on screen, as one number: the framebuffer's size, the clear colour and every
// vertex, index and command ImGui drew. A frame whose fingerprint matches the one on screen
// shows the same pixels (while the textures stay the same), so drawing it again is wasted work.

#include <imgui.h>

#include <array>
#include <cstdint>

namespace qv::ui::shell {

std::uint64_t frame_fingerprint(const ImDrawData& data, int width, int height, const std::array<float, 4>& clear);

}  // namespace qv::ui::shell
