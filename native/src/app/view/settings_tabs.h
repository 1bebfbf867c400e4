#pragma once
// The Settings window's tab column and page size.

#include <array>
#include <cstdint>
#include <string_view>

namespace qv::app::view {

enum class SettingsTab : std::uint8_t { General = 0, Capture = 1, Waveform = 2, Terminal = 3, UpdatesAndAbout = 4, Advanced = 5 };

struct SettingsTabEntry {
    SettingsTab tab;
    std::string_view text;      // English; translated when drawn
    std::string_view widget;    // the name the widget report gives it
    bool separator_before;
};

inline constexpr std::array<SettingsTabEntry, 6> kSettingsTabs = {{
    {SettingsTab::General, "General", "settings.tab.general", false},
    {SettingsTab::Capture, "Capture", "settings.tab.capture", false},
    {SettingsTab::Waveform, "Waveform", "settings.tab.waveform", false},
    {SettingsTab::Terminal, "Terminal", "settings.tab.terminal", false},
    {SettingsTab::UpdatesAndAbout, "Updates and about", "settings.tab.updates", false},
    {SettingsTab::Advanced, "Advanced", "settings.tab.advanced", true},
}};

inline constexpr float kSettingsTabColumnWidth = 176.0f;
inline constexpr float kSettingsWindowWidth = 840.0f;
inline constexpr float kSettingsTitleAllowance = 44.0f;

// The page height for a screen `screen_height` points high: 160 points less, within 320..560.
float settings_page_height(float screen_height);

}  // namespace qv::app::view
