#pragma once
// The software trigger's controls: the signal and edge selectors (inline or as submenus),
// the Arm/Cancel button and the status beside it.

#include "capture/waveform_history.h"
#include "waveform/toolbar_model.h"

namespace qv::ui::pages::waveform_view {

inline constexpr float kTriggerSignalWidth = 128.0f;
inline constexpr float kTriggerEdgeWidth = 40.0f;

// The two combo boxes in a group disabled while a capture runs.
void trigger_signal_selectors(const qv::waveform::ToolbarContext& context, capture::SoftwareTrigger& trigger);
// The same choices as two submenu entries, for the overflow menu.
void trigger_menu_group(const qv::waveform::ToolbarContext& context, capture::SoftwareTrigger& trigger);

float trigger_arm_button_width(const capture::SoftwareTrigger& trigger);
void trigger_arm_button(capture::SoftwareTrigger& trigger);
// Zero when nothing is shown (idle).
float trigger_state_label_width(const capture::SoftwareTrigger& trigger);
void trigger_state_label(const capture::SoftwareTrigger& trigger);

}  // namespace qv::ui::pages::waveform_view
