/*
 * Holds the process-wide language and maps it to and from its stored names; matching is exact, so
 * "English" with a capital gives nullopt.
 */
#include "i18n/ui_language.h"

namespace qv::i18n {

std::atomic<UiLanguage> CURRENT_UI_LANGUAGE{UiLanguage::English};

std::string_view ui_language_json_name(UiLanguage language) {
    return language == UiLanguage::TraditionalChinese ? "traditional-chinese" : "english";
}

std::optional<UiLanguage> ui_language_from_json_name(std::string_view name) {
    if (name == "english") return UiLanguage::English;
    if (name == "traditional-chinese") return UiLanguage::TraditionalChinese;
    return std::nullopt;
}

}  // namespace qv::i18n
