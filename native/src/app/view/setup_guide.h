#pragma once
// What the setup guide page shows: its four steps, the current one, each step's buttons with
// their enabled flags, and the cable hint under the first step.

#include "backends/chain_report.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv::app::view {

struct SetupStep {
    int number = 0;
    std::string_view title;        // English
    std::string_view description;  // English
};

const std::array<SetupStep, 4>& setup_steps();

// The step (1 to 4) the user has reached: cable, device description, pin names, capture.
int current_setup_step(backends::SetupProgress stage);

enum class QuickAction : std::uint8_t { DetectCables, EnvironmentCheck, ImportBsdl, ApplyPinAssignment, StartScan };

struct QuickButton {
    QuickAction action = QuickAction::DetectCables;
    std::string_view label;   // English
    std::string_view widget;  // the GUI tests' name
    bool enabled = true;
    friend bool operator==(const QuickButton&, const QuickButton&) = default;
};

// The buttons of one step, left to right. `busy`: a JTAG or waveform-file operation runs. A
// step number outside 1 to 3 is the capture step.
std::vector<QuickButton> quick_actions(int step, bool busy, bool adapter_connected);

enum class CableHint : std::uint8_t { DriverNotice, NoCableFound, CableFound, Nothing };

// The lines under the first step: the driver notice first, then whether a cable was found.
CableHint cable_detection_hint(bool ftdi_driver_problem, bool adapters_listed, bool adapter_connected);

inline constexpr std::string_view SETUP_TITLE = "Set up a measurement";
inline constexpr std::string_view SETUP_INTRO =
    "Quellmar Vorn reads pins with the SAMPLE instruction. Nothing on the board is driven.";
inline constexpr std::string_view NO_BOARD_HEADING = "No board at hand?";
inline constexpr std::string_view SETUP_FOOTNOTE =
    "Recordings open as a replay; the demo is generated data, not a measurement.";

}  // namespace qv::app::view
