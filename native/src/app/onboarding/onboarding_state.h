#pragma once
// First-run agreement, interface tour and first-use support fields.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qv::app {

// What the demo replaced: the selection to restore and the device entry it added.
struct DemoSession {
    bool selection_saved = false;
    std::size_t previous_index = 0;
    bool added_entry = false;
    std::size_t added_index = 0;
};

struct SupportPanelState {
    bool open = false;
    // A demo started here runs: its session holds the selection to restore.
    bool demo_active = false;
    DemoSession demo_session;
    // The last generated support summary; empty until the first one.
    std::string preview_text;
};

struct OnboardingState {
    bool agreement_pending = true;
    std::optional<std::string> agreement_error;
    std::optional<std::filesystem::path> agreement_file;
    bool agreement_checked = false;  // the agreement page's check box
    std::optional<std::uint64_t> tour_step;
    std::optional<std::filesystem::path> tour_file;
    SupportPanelState support_panel;
};

}  // namespace qv::app