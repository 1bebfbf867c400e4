#pragma once
// Every text ImGui draws passes here on its way to the draw list, with the font it is drawn in:
// the shell notes the characters that font lacks. ImGui 1.86 has no such hook of its own, so
// the link routes ImDrawList::AddText through this file (the linker's --wrap, set beside the
// ImGui target), and the text goes on to ImGui unchanged.

#include <imgui.h>

namespace qv::ui::shell {

using TextDrawHook = void (*)(const ImFont* font, const char* begin, const char* end);

// Nothing is called until a hook is set; null removes it. UI thread only.
void set_text_draw_hook(TextDrawHook hook);

}  // namespace qv::ui::shell
