#pragma once
// A one-line text field bound to a std::string (ImGui's own fields take a fixed char buffer).

#include <imgui.h>

#include <string>

namespace qv::ui::widgets {

namespace detail {
inline int grow_string(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* text = static_cast<std::string*>(data->UserData);
        text->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = text->data();
    }
    return 0;
}
}  // namespace detail

// True in the frames the text changed. `hint` shows while the text is empty.
inline bool text_field(const char* id, const char* hint, std::string& text, ImGuiInputTextFlags flags = 0) {
    return ImGui::InputTextWithHint(id, hint, text.data(), text.capacity() + 1, flags | ImGuiInputTextFlags_CallbackResize,
                                    detail::grow_string, &text);
}

}  // namespace qv::ui::widgets
