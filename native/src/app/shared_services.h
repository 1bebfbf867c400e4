#pragma once
// What every controller shares: the activity log, the status line and the language the window
// shows. MainApp keeps
// it on the heap (like the controllers), so the references the controllers hold stay valid when
// MainApp itself is moved.

#include "app/log/activity_state.h"
#include "i18n/ui_language.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv::app {

using activity::LogLevel;

class SharedServices {
public:
    explicit SharedServices(i18n::UiLanguage language = i18n::UiLanguage::English,
                            std::optional<std::filesystem::path> language_file = std::nullopt);

    void log(LogLevel level, std::string text);
    ActivityState& activity() { return activity_; }
    const ActivityState& activity() const { return activity_; }

    // The one line under the toolbar that says what the window did last.
    const std::string& status_text() const { return status_text_; }
    void set_status_text(std::string text) {
        status_text_ = std::move(text);
        status_log_sequence_ = activity_.activity_log.sequence;
    }
    // The log's entry count when the status was set: its line is near there.
    std::uint64_t status_log_sequence() const { return status_log_sequence_; }

    i18n::UiLanguage language() const { return language_; }
    const std::optional<std::filesystem::path>& language_file() const { return language_file_; }
    bool chinese() const { return language_ == i18n::UiLanguage::TraditionalChinese; }
    // Translation in the language the window shows.
    std::string tr(std::string_view english) const;
    // The language selector's choice: the next frame is drawn in it, and it is remembered.
    void choose_language(i18n::UiLanguage language);

private:
    ActivityState activity_;
    std::string status_text_;
    std::uint64_t status_log_sequence_ = 0;
    i18n::UiLanguage language_;
    std::optional<std::filesystem::path> language_file_;
};

}  // namespace qv::app
