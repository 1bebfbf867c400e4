#pragma once
// The button row of a setup step: which buttons the step carries and when they act.

#include <cstdint>
#include <string_view>
#include <vector>

namespace qv::app::view {

enum class QuickAction : std::uint8_t { DetectCables, EnvironmentCheck, ImportBsdl, ApplyLpf, StartScan };

struct QuickActionButton {
    QuickAction action = QuickAction::StartScan;
    std::string_view label;  // English, shown through translate
    bool enabled = true;
    friend bool operator==(const QuickActionButton&, const QuickActionButton&) = default;
};

// Left to right. Steps 1 to 3 have their own buttons; any other step is the capture step.
// Finding cables and checking the environment act even while the cable is busy.
std::vector<QuickActionButton> quick_actions(int step, bool busy, bool adapter_connected);

// The setup step the guide is at, until the workflow stage is kept: 1 without a connected
// adapter, 2 while the selected model has no SAMPLE instruction, else 4.
int setup_step(bool adapter_connected, bool device_has_sample_instruction);

}  // namespace qv::app::view
