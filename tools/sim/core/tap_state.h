#pragma once
// The sixteen states of an IEEE 1149.1 TAP controller and its TMS-driven transitions.

#include <cstdint>
#include <string_view>

namespace qv::sim {

enum class TapState : std::uint8_t {
    TestLogicReset,
    RunTestIdle,
    SelectDrScan,
    CaptureDr,
    ShiftDr,
    Exit1Dr,
    PauseDr,
    Exit2Dr,
    UpdateDr,
    SelectIrScan,
    CaptureIr,
    ShiftIr,
    Exit1Ir,
    PauseIr,
    Exit2Ir,
    UpdateIr,
};

inline constexpr int kTapStateCount = 16;

// The state the controller enters on the next rising TCK edge with the given TMS level.
TapState next_tap_state(TapState state, bool tms);

// Names as the standard writes them ("Test-Logic-Reset", "Shift-DR", ...).
std::string_view tap_state_name(TapState state);

}  // namespace qv::sim
