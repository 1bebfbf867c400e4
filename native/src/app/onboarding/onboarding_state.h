#pragma once
// First-run agreement, interface tour and first-use support fields.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qv::app {

struct SupportPanelState {
    bool open = false;
    bool demo_active = false;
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