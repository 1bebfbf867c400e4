#include <imgui.h>

namespace qv::ui::shell {

// The ImGui version the drawing layer was built against, for the about page and bug reports.
const char* imgui_version_text() { return IMGUI_VERSION; }

}  // namespace qv::ui::shell