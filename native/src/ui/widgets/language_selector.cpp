/*
 * Draws one radio button per language, marks the one the services report as current and passes a
 * click to choose_language.
 */
#include "ui/widgets/language_selector.h"

#include "app/view/language_names.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

#include <string>
#include <string_view>

namespace qv::ui::widgets {

bool language_selector(app::SharedServices& services) {
    struct Option {
        i18n::UiLanguage language;
        std::string_view name;  // never translated: each reads in its own language
        const char* widget;
    };
    static constexpr Option options[] = {
        {i18n::UiLanguage::English, app::view::LANGUAGE_NAME_ENGLISH, "language.english"},
        {i18n::UiLanguage::TraditionalChinese, app::view::LANGUAGE_NAME_CHINESE, "language.chinese"},
    };
    bool clicked = false;
    for (const auto& option : options) {
        // ImGui hides what follows "##" but hashes it into the id, so the visible label stays the
        // bare language name.
        const std::string label = std::string(option.name) + "##" + option.widget;
        // RadioButton also returns true for the option already selected, so that click counts too.
        if (ImGui::RadioButton(label.c_str(), services.language() == option.language)) {
            clicked = true;
            services.choose_language(option.language);
        }
        name_last_item(option.widget);
    }
    return clicked;
}

}  // namespace qv::ui::widgets
