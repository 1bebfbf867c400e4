#pragma once
// What the software trigger's controls show and do: the Arm/Cancel button, the status beside
// it and the two selectors' faces. Texts are English and shown through translate.

#include "capture/waveform_view_state.h"
#include "waveform/palette.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qv::waveform {

inline constexpr std::string_view kTriggerCaption = "Trigger";
inline constexpr std::string_view kTriggerFixedWhileScanning = "Signal and edge stay fixed while scanning";
inline constexpr std::string_view kArmTooltip = "Software trigger evaluated at the effective boundary-scan sample rate";
inline constexpr std::string_view kSignalEntry = "Signal  {name}";
inline constexpr std::string_view kEdgeEntry = "Edge  {edge}";
inline constexpr std::array<capture::TriggerEdge, 3> kTriggerEdges = {
    capture::TriggerEdge::Rising, capture::TriggerEdge::Falling, capture::TriggerEdge::Either};

// The edge selector's closed face: "Rise", "Fall", "Any".
std::string_view trigger_edge_face(capture::TriggerEdge edge);

// "Cancel" while armed, else "Arm".
std::string_view arm_button_label(capture::TriggerState state);
// Arming needs a chosen signal; a running capture does not matter.
bool arm_button_enabled(const capture::SoftwareTrigger& trigger);
inline constexpr Rgba kArmedButtonFill{120, 83, 10, 255};

// The Arm/Cancel click: armed goes idle, idle and triggered arm afresh; either way the
// reference level and the firing time are forgotten.
void toggle_trigger_arm(capture::SoftwareTrigger& trigger);

// The status beside the button: nothing while idle, "Armed" in amber, the firing time
// ("@ 1.000 ms") or "Triggered" in pink. `translate` says whether the text is a UI text.
struct TriggerStatusText {
    std::string text;
    Rgba colour;
    bool translate = true;
    friend bool operator==(const TriggerStatusText&, const TriggerStatusText&) = default;
};
std::optional<TriggerStatusText> trigger_status_text(const capture::SoftwareTrigger& trigger);
inline constexpr Rgba kArmedStatusColour{251, 191, 36, 255};

}  // namespace qv::waveform
