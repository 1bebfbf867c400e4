// The synthetic demo: entering it with the demo device selected and leaving it with the earlier
// selection restored and the synthetic waveform discarded.
#include "app/model/model_controller.h"
#include "app/onboarding/onboarding_controller.h"

#include "app/pins/pins_controller.h"
#include "app/recording/recording_controller.h"
#include "app/view/support_panel.h"
#include "backends/demo/synthetic_capture.h"
#include "capture/waveform.h"
#include "i18n/translate.h"
#include "model/performance_fixture.h"

#include <chrono>
#include <numeric>

namespace qv::app {
namespace {

namespace demo = backends::demo;

constexpr std::string_view kDemoRefused =
    "Demo requires an empty waveform, disconnected hardware and no pending operation. Save existing data before clearing it.";
// Shown in the status line when end_demo succeeds.
constexpr std::string_view kDemoEnded = "Demo ended; synthetic waveform discarded and device selection restored.";

// A clock set before 1970 gives 0, as a negative count would become a huge unsigned number.
std::uint64_t wall_clock_unix_ms() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

}  // namespace

OnboardingController::OnboardingController(SharedServices& services, OnboardingRoads& roads, ModelController& model,
                                           PinsController& pins, RecordingController& recording)
    : services_(services), roads_(roads), model_(model), pins_(pins), recording_(recording) {}

// The waveform's source tag decides, which generate_performance_fixture sets once the samples are
// loaded.
bool OnboardingController::synthetic_shown() const { return roads_.main_waveform().source() == demo::kSyntheticSource; }

// Selects the demo device, adding it when the list has none, and remembers what to restore.
void OnboardingController::select_demo_device() {
    DemoSession& session = state_.support_panel.demo_session;
    const auto& devices = model_.devices();
    const std::size_t selected = model_.selected_index();
    // When the demo entry added earlier is already selected, the saved index is kept; saving again
    // would make the demo device the one to restore.
    if (!(session.added_entry && session.added_index == selected)) {
        session.selection_saved = true;
        session.previous_index = selected;
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        // Either ID will do, so a fixture already in the list is reused, and nothing is added that
        // would need removing later.
        if (devices[i].id == demo::kDemoDeviceId || devices[i].id == "native-performance-fixture") {
            model_.set_selected_index(i);
            return;
        }
    }
    model::JtagDevice device = model::build_performance_fixture();
    // The ID is what remove_onboarding_demo_device checks before it erases the entry.
    device.id = demo::kDemoDeviceId;
    session.added_entry = true;
    session.added_index = model_.add_and_select(std::move(device));
}

bool OnboardingController::demo_start_allowed() const {
    return !roads_.work_busy() && !roads_.adapter_connected() && roads_.main_waveform().history().samples_appended() == 0;
}

// A synthetic waveform alone isn't enough: a saved selection must exist too, so that leaving has
// something to restore.
bool OnboardingController::demo_mode() const {
    return synthetic_shown() && state_.support_panel.demo_session.selection_saved && !roads_.adapter_connected() &&
           !roads_.cable_busy() && !recording_.save_pending();
}

bool OnboardingController::demo_exit_allowed() const { return demo_mode() && !recording_.load_pending(); }

// Selection comes first, then the old capture is emptied, and only then are the new samples loaded
// and tagged. A refusal returns before anything but the status line and the log changes.
void OnboardingController::generate_performance_fixture() {
    if (!demo_start_allowed()) {
        services_.set_status_text(services_.tr(kDemoRefused));
        services_.log(LogLevel::Warning, std::string(kDemoRefused));
        return;
    }
    select_demo_device();
    state_.support_panel.demo_active = true;
    // What belonged to the previous waveform goes: a pending rename, the pin selection, the
    // validation result, the counters and the view's cursors and window.
    (void)pins_.take_rename_request();
    pins_.clear_selection();
    roads_.empty_capture();

    const auto started = std::chrono::steady_clock::now();
    demo::SyntheticCapture generated = demo::generate_synthetic_capture(wall_clock_unix_ms());
    std::vector<std::size_t> lanes(demo::kSyntheticLanes);
    // Lane i shows channel i, from 0 to kSyntheticLanes - 1.
    std::iota(lanes.begin(), lanes.end(), std::size_t{0});
    roads_.main_waveform().load_recording(std::move(generated.samples), lanes, {generated.segment}, {});
    // Covers both generating and loading the samples, on a steady clock that changes to the system
    // time don't disturb.
    const double elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

    roads_.main_waveform().set_source(demo::kSyntheticSource);
    roads_.show_tab(CentralTab::Waveform);
    // The Help menu's guide page would stand in front of the demo's waveform.
    roads_.drop_setup_guide_request();
    const std::string ms = view::demo_elapsed_ms_text(elapsed_ms);
    services_.set_status_text(i18n::translate_fill(services_.chinese(), "Generated 100,000 samples x 32 lanes in {ms} ms", {{"ms", ms}}));
    // Passing false keeps the log line untranslated, while the status line follows the window's
    // language.
    services_.log(LogLevel::Success, i18n::translate_fill(false, "Generated 100,000 samples x 32 lanes in {ms} ms", {{"ms", ms}}));
    roads_.set_setup_guide_active(true);
    state_.support_panel.open = true;
}

// The session flags are cleared before any check, so a second call returns false and changes
// nothing, and so does a saved index that no longer fits the list.
bool remove_onboarding_demo_device(DemoSession& session, std::vector<model::JtagDevice>& devices, std::size_t& selected_index) {
    const DemoSession saved = session;
    session.selection_saved = false;
    session.added_entry = false;
    if (!saved.selection_saved || saved.previous_index >= devices.size()) return false;
    std::size_t restore = saved.previous_index;
    // The list may have changed since the demo began, so the entry is erased only if the demo ID
    // is still at that index and it isn't the one to restore.
    if (saved.added_entry && saved.added_index < devices.size() && devices[saved.added_index].id == demo::kDemoDeviceId &&
        saved.added_index != restore) {
        devices.erase(devices.begin() + static_cast<std::ptrdiff_t>(saved.added_index));
        // Erasing an earlier entry moves later ones down by one: with the demo at 1 and the saved
        // selection at 3, the device to restore is now at 2.
        if (restore > saved.added_index) --restore;
    }
    selected_index = restore;
    return true;
}

void OnboardingController::end_demo() {
    state_.support_panel.demo_active = false;
    // The controller hands out its index by value, so a local copy is adjusted and written back;
    // on failure it goes back unchanged.
    std::size_t selected = model_.selected_index();
    const bool removed = remove_onboarding_demo_device(state_.support_panel.demo_session, model_.devices(), selected);
    model_.set_selected_index(selected);
    // Without a selection to restore, the waveform and scan status stay as they are.
    if (!removed) return;
    roads_.empty_capture();
    roads_.reset_scan_status();
    roads_.set_setup_guide_active(true);
    services_.set_status_text(services_.tr(kDemoEnded));
}

void OnboardingController::run_demo_action(view::DemoAction action) {
    switch (action) {
        case view::DemoAction::None: return;
        case view::DemoAction::Start:
            // Tested here as well, so a button press that is not allowed stays silent instead of
            // logging the refusal.
            if (demo_start_allowed()) generate_performance_fixture();
            return;
        case view::DemoAction::Exit:
            if (demo_exit_allowed()) end_demo();
            return;
    }
}

}  // namespace qv::app
