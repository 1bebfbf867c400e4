#pragma once
// The synthetic demo, the First-use & Support window's facts and actions, and the floating
// getting-started card: what the frame asks of the application for them.

#include "app/onboarding/onboarding_state.h"
#include "app/view/guide_card.h"
#include "app/view/support_panel.h"
#include "model/jtag_device.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace qv::app {

class MainApp;

// The demo may start: nothing captures, reads the chain, runs a CPU job or saves or loads a
// waveform, no adapter is connected and the waveform holds no samples.
bool demo_start_allowed(const MainApp& app);
// The synthetic waveform shown by a demo whose selection can be restored, with no hardware or
// save work under way.
bool demo_mode(const MainApp& app);
// Exit is offered: demo mode and no waveform load pending.
bool demo_exit_allowed(const MainApp& app);

// Fills the main waveform with the synthetic capture on the demo device, or, when the demo may
// not start, only says why on the status line and in the log. Reports the generation time.
void generate_performance_fixture(MainApp& app);

// Undoes the demo's device change: drops the entry it added and selects the entry selected
// before it. False, and nothing changed but the session, without a saved selection in range.
bool remove_onboarding_demo_device(DemoSession& session, std::vector<model::JtagDevice>& devices, std::size_t& selected_index);

// Exit: the demo device goes, the selection comes back and the synthetic waveform is discarded.
void end_demo(MainApp& app);

// The window's request of this frame; a request no longer allowed does nothing.
void run_demo_action(MainApp& app, view::DemoAction action);

view::SupportSnapshot support_snapshot(const MainApp& app);
// "Generate / refresh preview": the summary of this moment, or "Summary unavailable".
void refresh_support_preview(MainApp& app);

// The card of this frame: its step and whether hardware work is under way; nothing while it is
// hidden. Read after the controls of the frame recorded the target.
struct GuideCardFrame {
    int step = 0;
    bool busy = false;
    Rect target;
};
std::optional<GuideCardFrame> guide_card_frame(const MainApp& app);
// The step the card shows now (also the one the toolbar controls record themselves for).
int current_guide_step(const MainApp& app);
void run_guide_action(MainApp& app, view::GuideAction action);

}  // namespace qv::app
