/*
 * Derives the trigger's button and status texts from its state and switches that state on a click.
 * The enabled test is separate: toggling does not check for a signal itself, so the caller has to
 * ask first.
 */
#include "waveform/trigger_controls.h"

#include "capture/software_trigger.h"

namespace qv::waveform {

std::string_view trigger_edge_face(capture::TriggerEdge edge) {
    switch (edge) {
        case capture::TriggerEdge::Rising: return "Rise";
        case capture::TriggerEdge::Falling: return "Fall";
        case capture::TriggerEdge::Either: return "Any";
    }
    return "Rise";
}

std::string_view arm_button_label(capture::TriggerState state) {
    return state == capture::TriggerState::Armed ? "Cancel" : "Arm";
}

bool arm_button_enabled(const capture::SoftwareTrigger& trigger) { return trigger.signal.has_value(); }

void toggle_trigger_arm(capture::SoftwareTrigger& trigger) {
    trigger.state = trigger.state == capture::TriggerState::Armed ? capture::TriggerState::Idle : capture::TriggerState::Armed;
    // Both leftovers go on every toggle, so a new arming starts without an earlier level or firing
    // time.
    trigger.last_level.reset();
    trigger.fired_time_us.reset();
}

std::optional<TriggerStatusText> trigger_status_text(const capture::SoftwareTrigger& trigger) {
    switch (trigger.state) {
        case capture::TriggerState::Idle: return std::nullopt;
        case capture::TriggerState::Armed: return TriggerStatusText{"Armed", kArmedStatusColour, true};
        case capture::TriggerState::Triggered:
            // The time text is already formatted and skips translation; without a stored time the
            // translatable word stands in.
            if (trigger.fired_time_us)
                return TriggerStatusText{capture::trigger_state_time_text(*trigger.fired_time_us), kTriggerColour, false};
            return TriggerStatusText{"Triggered", kTriggerColour, true};
    }
    return std::nullopt;
}

}  // namespace qv::waveform
