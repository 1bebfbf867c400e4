/*
 * Measures the label in the current font and adds the left and right frame padding.
 */
#include "ui/widgets/button_width.h"

#include <imgui.h>

namespace qv::ui::widgets {

float button_width(std::string_view label) {
    return ImGui::CalcTextSize(label.data(), label.data() + label.size()).x + 2.0f * ImGui::GetStyle().FramePadding.x;
}

}  // namespace qv::ui::widgets
