#include "ui/imgui_painter.h"

namespace qv::ui {

void ImGuiPainter::windows_after_layout(app::MainApp&, app::FrameContext&) {
    // The agent overlay, the support window and the tool and file windows draw here.
}

}  // namespace qv::ui
