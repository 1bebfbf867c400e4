/*
 * Drives the TAP state machine from two constant tables, one for transitions and one for names.
 * Both are indexed by the numeric value of TapState, so their rows must keep the order of the
 * enum.
 */
#include "tap_state.h"

#include <array>

namespace qv::sim {

namespace {

// The two successors of a state, for TMS low and TMS high.
struct Edge {
    TapState tms0;
    TapState tms1;
};

using S = TapState;
// Five clocks with TMS high reach reset from every state. From Shift-DR they pass Exit1-DR,
// Update-DR, Select-DR-Scan and Select-IR-Scan, then Test-Logic-Reset.
constexpr std::array<Edge, kTapStateCount> kEdges{{
    {S::RunTestIdle, S::TestLogicReset},  // Test-Logic-Reset
    {S::RunTestIdle, S::SelectDrScan},    // Run-Test/Idle
    {S::CaptureDr, S::SelectIrScan},      // Select-DR-Scan
    {S::ShiftDr, S::Exit1Dr},             // Capture-DR
    {S::ShiftDr, S::Exit1Dr},             // Shift-DR
    {S::PauseDr, S::UpdateDr},            // Exit1-DR
    {S::PauseDr, S::Exit2Dr},             // Pause-DR
    {S::ShiftDr, S::UpdateDr},            // Exit2-DR
    {S::RunTestIdle, S::SelectDrScan},    // Update-DR
    {S::CaptureIr, S::TestLogicReset},    // Select-IR-Scan
    {S::ShiftIr, S::Exit1Ir},             // Capture-IR
    {S::ShiftIr, S::Exit1Ir},             // Shift-IR
    {S::PauseIr, S::UpdateIr},            // Exit1-IR
    {S::PauseIr, S::Exit2Ir},             // Pause-IR
    {S::ShiftIr, S::UpdateIr},            // Exit2-IR
    {S::RunTestIdle, S::SelectDrScan},    // Update-IR
}};

constexpr std::array<std::string_view, kTapStateCount> kNames{
    "Test-Logic-Reset", "Run-Test/Idle", "Select-DR-Scan", "Capture-DR", "Shift-DR", "Exit1-DR",
    "Pause-DR",         "Exit2-DR",      "Update-DR",      "Select-IR-Scan", "Capture-IR",
    "Shift-IR",         "Exit1-IR",      "Pause-IR",       "Exit2-IR",       "Update-IR",
};

}  // namespace

TapState next_tap_state(TapState state, bool tms) {
    // The index is not range-checked, so the state must be one of the sixteen.
    const Edge& edge = kEdges[static_cast<std::size_t>(state)];
    return tms ? edge.tms1 : edge.tms0;
}

std::string_view tap_state_name(TapState state) { return kNames[static_cast<std::size_t>(state)]; }

}  // namespace qv::sim
