#pragma once
// First use: the agreement gate, the interface tour, the synthetic demo, the First-use & Support
// window's facts and actions, and the floating getting-started card. It owns their state; the
// rest of the program comes through its roads, the pins and the recording files.

#include "app/controller.h"
#include "app/frame/frame_context.h"
#include "app/onboarding/onboarding_roads.h"
#include "app/onboarding/onboarding_state.h"
#include "app/shared_services.h"
#include "app/view/guide_card.h"
#include "app/view/support_panel.h"
#include "base/result.h"
#include "model/jtag_device.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qv::app {

class ModelController;
class PinsController;
class RecordingController;

// The card of this frame: its step, whether hardware work is under way (the hardware buttons
// wait) and whether the card says it waits for it.
struct GuideCardFrame {
    int step = 0;
    bool busy = false;
    bool waiting = false;
    Rect target;
};

// Undoes the demo's device change: drops the entry it added and selects the entry selected
// before it. False, and nothing changed but the session, without a saved selection in range.
bool remove_onboarding_demo_device(DemoSession& session, std::vector<model::JtagDevice>& devices, std::size_t& selected_index);

class OnboardingController final : public Controller {
public:
    OnboardingController(SharedServices& services, OnboardingRoads& roads, ModelController& model, PinsController& pins,
                         RecordingController& recording);

    const OnboardingState& state() const { return state_; }

    // The agreement record and the tour record as start-up finds them.
    void read_agreement_record(const Result<std::filesystem::path, std::string>& per_user_folder);
    void read_tour_record(const Result<std::filesystem::path, std::string>& per_user_folder);

    // The agreement page.
    bool agreement_pending() const { return state_.agreement_pending; }
    const std::optional<std::string>& agreement_error() const { return state_.agreement_error; }
    // Opens the gate without a record: for a bench that starts past the page.
    void skip_agreement() { state_.agreement_pending = false; }
    bool agreement_checked() const { return state_.agreement_checked; }
    void set_agreement_checked(bool checked) { state_.agreement_checked = checked; }
    // "I Agree and Continue": remembered for the end of the frame's page.
    void request_acceptance(std::uint64_t now_unix_ms) { acceptance_request_ = now_unix_ms; }
    std::optional<std::uint64_t> take_acceptance_request();
    // Writes the acceptance record; true once the gate is open. A record that cannot be written
    // keeps the gate shut and says why on the page.
    bool accept_agreement(std::uint64_t now_unix_ms);

    // The interface tour: its stop, started from Help > Interface Tour or by a preview.
    const std::optional<std::uint64_t>& tour_step() const { return state_.tour_step; }
    void set_tour_step(std::optional<std::uint64_t> step) { state_.tour_step = step; }
    void set_tour_file(std::optional<std::filesystem::path> file) { state_.tour_file = std::move(file); }
    // Help > Interface Tour: the tour runs again from its first stop.
    void start_tour() { state_.tour_step = 0; }
    // Before the panels: the first stop opens the Pins drawer so that it is drawn and recorded.
    void prepare_tour_stop();
    // After the panels have recorded their rectangles; the setup guide is not drawn while the
    // tour runs.
    void run_tour(FrameContext& ctx, FramePainter& painter);
    // Ends the tour, shows the setup guide and remembers that the tour was shown; a record that
    // cannot be written is logged as a warning and the tour runs again at the next start.
    void save_tour_record(std::optional<std::uint64_t> now_unix_ms);

    // The First-use & Support window.
    bool support_panel_open() const { return state_.support_panel.open; }
    void set_support_panel_open(bool open) { state_.support_panel.open = open; }
    const std::string& support_preview() const { return state_.support_panel.preview_text; }
    view::SupportSnapshot support_snapshot() const;
    // "Generate / refresh preview": the summary of this moment, or "Summary unavailable".
    void refresh_support_preview();

    // The demo may start: nothing captures, reads the chain, runs a CPU job or saves or loads a
    // waveform, no adapter is connected and the waveform holds no samples.
    bool demo_start_allowed() const;
    // The synthetic waveform shown by a demo whose selection can be restored, with no hardware
    // or save work under way.
    bool demo_mode() const;
    // Exit is offered: demo mode and no waveform load pending.
    bool demo_exit_allowed() const;
    // Fills the main waveform with the synthetic capture on the demo device, or, when the demo
    // may not start, only says why on the status line and in the log. Reports the generation time.
    void generate_performance_fixture();
    // Exit: the demo device goes, the selection comes back and the synthetic waveform is discarded.
    void end_demo();
    // The window's request of this frame; a request no longer allowed does nothing.
    void run_demo_action(view::DemoAction action);

    // The card of this frame; nothing while it is hidden. Read after the controls of the frame
    // recorded the target.
    std::optional<GuideCardFrame> guide_card_frame() const;
    // The step the card shows now (also the one the toolbar controls record themselves for).
    int current_guide_step() const;
    void run_guide_action(view::GuideAction action);

private:
    bool synthetic_shown() const;
    void select_demo_device();

    SharedServices& services_;
    OnboardingRoads& roads_;
    ModelController& model_;
    PinsController& pins_;
    RecordingController& recording_;
    OnboardingState state_;
    std::optional<std::uint64_t> acceptance_request_;
};

}  // namespace qv::app
