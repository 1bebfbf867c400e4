#pragma once
// The interface language and the process-wide setting that every text lookup reads.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv::i18n {

enum class UiLanguage : std::uint8_t { English = 0, TraditionalChinese = 1 };

// The process-wide language, English until set. Written on the UI thread (and by the update
// step before any window exists); read from any thread. A racing reader sees the old or the new
// language, both valid.
extern std::atomic<UiLanguage> CURRENT_UI_LANGUAGE;

inline UiLanguage current_ui_language() { return CURRENT_UI_LANGUAGE.load(std::memory_order_relaxed); }
inline void set_current_ui_language(UiLanguage language) {
    CURRENT_UI_LANGUAGE.store(language, std::memory_order_relaxed);
}
inline bool chinese_selected() { return current_ui_language() == UiLanguage::TraditionalChinese; }

// "english" / "traditional-chinese".
std::string_view ui_language_json_name(UiLanguage language);
std::optional<UiLanguage> ui_language_from_json_name(std::string_view name);

}  // namespace qv::i18n