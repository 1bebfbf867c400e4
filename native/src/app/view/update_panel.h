#pragma once
// What the update section and the update window show for the updater's state.

#include <optional>
#include <string>
#include <string_view>

#include "updater/update_events.h"
#include "updater/update_stage.h"

namespace qv::app::view {

// "Checking..." while a check runs, else "Check for Updates" (English; translated when drawn).
std::string_view check_button_label(updater::UpdateStage stage);

// The download bar: its text and fill, or no fill for an animated bar when the size is unknown.
struct DownloadBar {
    std::string text;
    std::optional<float> fraction;
};
DownloadBar download_bar(bool chinese, const std::optional<updater::DownloadProgress>& progress);

// The line under the last check's release (English; translated when drawn): where a newer
// version goes from here, through this program's update window or through the package manager.
std::string_view release_summary_note(bool newer, bool package_managed);

}  // namespace qv::app::view
