#include "ui/widgets/language_selector.h"

#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::widgets {

bool language_selector(app::MainApp& app) {
    struct Option {
        i18n::UiLanguage language;
        const char* label;  // never translated: each reads in its own language
        const char* widget;
    };
    static constexpr Option options[] = {
        {i18n::UiLanguage::English, "English##language-english", "language.english"},
        {i18n::UiLanguage::TraditionalChinese, "\xE7\xB9\x81\xE9\xAB\x94\xE4\xB8\xAD\xE6\x96\x87##language-chinese",
         "language.chinese"},
    };
    bool clicked = false;
    for (const auto& option : options) {
        if (ImGui::RadioButton(option.label, app.services().language() == option.language)) {
            clicked = true;
            app.services().choose_language(option.language);
        }
        name_last_item(option.widget);
    }
    return clicked;
}

}  // namespace qv::ui::widgets
