#pragma once
// The rendered back buffer read into RGBA, rows top to bottom (what a frame hook sees of a frame).

#include "app/frame/frame_hook.h"

namespace qv::ui::shell {

// Reads the current framebuffer after rendering and before the buffers are swapped.
app::FramePixels read_back_buffer(int width, int height);

}  // namespace qv::ui::shell
