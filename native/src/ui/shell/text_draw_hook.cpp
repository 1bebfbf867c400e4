/*
 * Reports each intercepted AddText call to the current hook, then forwards it to ImGui with its
 * arguments untouched. The linker sends calls for the two overloads to the __wrap_ functions, and
 * the __real_ names reach ImGui's own code. Both wrappers go through seen(), which fills in the
 * defaults the hook should not have to handle.
 */
#include "ui/shell/text_draw_hook.h"

#include <imgui_internal.h>

#include <cstring>

namespace qv::ui::shell {
namespace {

TextDrawHook current_hook = nullptr;

// The hook receives a non-null font and a complete range. It runs before ImGui's own early
// returns, so it can also be given an empty range or text in a fully transparent colour.
void seen(const ImDrawList* list, const ImFont* font, const char* begin, const char* end) {
    if (current_hook == nullptr || begin == nullptr) return;
    if (end == nullptr) end = begin + std::strlen(begin);
    // A null font means the draw list's current font, the same fallback ImGui applies when
    // drawing.
    if (font == nullptr) font = list->_Data->Font;
    if (font != nullptr) current_hook(font, begin, end);
}

}  // namespace

void set_text_draw_hook(TextDrawHook hook) { current_hook = hook; }

}  // namespace qv::ui::shell

// ImDrawList::AddText(const ImFont*, float, const ImVec2&, ImU32, const char*, const char*, float, const ImVec4*)
// and ImDrawList::AddText(const ImVec2&, ImU32, const char*, const char*), by their link names.
extern "C" {
// These declarations must match the mangled signatures exactly: with C linkage the compiler cannot
// check them against ImGui.
void __real__ZN10ImDrawList7AddTextEPK6ImFontfRK6ImVec2jPKcS7_fPK6ImVec4(ImDrawList*, const ImFont*, float, const ImVec2&,
                                                                        ImU32, const char*, const char*, float,
                                                                        const ImVec4*);
void __real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList*, const ImVec2&, ImU32, const char*, const char*);

void __wrap__ZN10ImDrawList7AddTextEPK6ImFontfRK6ImVec2jPKcS7_fPK6ImVec4(ImDrawList* list, const ImFont* font, float size,
                                                                        const ImVec2& pos, ImU32 col, const char* begin,
                                                                        const char* end, float wrap_width,
                                                                        const ImVec4* clip) {
    qv::ui::shell::seen(list, font, begin, end);
    __real__ZN10ImDrawList7AddTextEPK6ImFontfRK6ImVec2jPKcS7_fPK6ImVec4(list, font, size, pos, col, begin, end, wrap_width, clip);
}

void __wrap__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList* list, const ImVec2& pos, ImU32 col, const char* begin,
                                                     const char* end) {
    // This overload has no font parameter; null makes seen() look up the current one.
    qv::ui::shell::seen(list, nullptr, begin, end);
    __real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(list, pos, col, begin, end);
}
}
