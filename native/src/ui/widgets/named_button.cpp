/*
 * Draws a button with a translated label and records its rectangle under the test name.
 */
#include "ui/widgets/named_button.h"

#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

#include <string>

namespace qv::ui::widgets {

bool named_button(std::string_view english, std::string_view id, std::string_view name) {
    // ImGui hashes the visible label together with the id, so the button's ImGui id changes with
    // the language.
    const bool clicked = ImGui::Button((tr(english) + "##" + std::string(id)).c_str());
    name_last_item(name);
    return clicked;
}

}  // namespace qv::ui::widgets
