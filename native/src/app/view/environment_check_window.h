#pragma once
// What the Environment Check window shows besides the report's lines: the busy note, the
// spinner, whether "Check again" acts, and the vendors' driver pages.

#include <array>
#include <string_view>

namespace qv::app::view {

struct EnvironmentWindowFace {
    bool busy_note = false;    // "Stop the current hardware operation before checking."
    bool spinner = false;      // a check runs
    bool check_again = false;  // "Check again" acts
    friend bool operator==(const EnvironmentWindowFace&, const EnvironmentWindowFace&) = default;
};

// `busy`: a capture, a chain identification or a CPU-package job runs (an open capture session
// or a waveform file job does not count here).
EnvironmentWindowFace environment_window_face(bool busy, bool check_running);

struct DriverLink {
    std::string_view label;  // shown as it stands in every language
    std::string_view url;
};

const std::array<DriverLink, 3>& driver_links();

inline constexpr std::string_view ENVIRONMENT_WINDOW_TITLE = "Environment Check";
inline constexpr std::string_view ENVIRONMENT_READ_ONLY = "Read-only checks \u2014 no driver installation or target scan.";
inline constexpr std::string_view ENVIRONMENT_BUSY_NOTE = "Stop the current hardware operation before checking.";
inline constexpr std::string_view ENVIRONMENT_CHECK_AGAIN = "Check again";
inline constexpr std::string_view ENVIRONMENT_NO_INSTALLERS = "Driver installers are not included in this build.";

}  // namespace qv::app::view
