// The synthetic demo: entering it with the demo device selected and leaving it with the earlier
// selection restored and the synthetic waveform discarded.
#include "app/onboarding/onboarding_operations.h"

#include "app/adapters/busy_operations.h"
#include "app/main_app.h"
#include "app/recording/recording_controller.h"
#include "backends/demo/synthetic_capture.h"
#include "i18n/translate.h"
#include "model/performance_fixture.h"

#include <charconv>
#include <chrono>
#include <numeric>

namespace qv::app {
namespace {

namespace demo = backends::demo;

constexpr std::string_view kDemoRefused =
    "Demo requires an empty waveform, disconnected hardware and no pending operation. Save existing data before clearing it.";
constexpr std::string_view kDemoEnded = "Demo ended; synthetic waveform discarded and device selection restored.";

bool synthetic_shown(const MainApp& app) { return app.capture().waveform().source() == demo::kSyntheticSource; }

std::uint64_t wall_clock_unix_ms() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

// Selects the demo device, adding it when the list has none, and remembers what to restore.
void select_demo_device(MainApp& app) {
    DemoSession& session = app.onboarding.support_panel.demo_session;
    ModelController& model = app.model();
    const auto& devices = model.devices();
    const std::size_t selected = model.selected_index();
    if (!(session.added_entry && session.added_index == selected)) {
        session.selection_saved = true;
        session.previous_index = selected;
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].id == demo::kDemoDeviceId || devices[i].id == "native-performance-fixture") {
            model.set_selected_index(i);
            return;
        }
    }
    model::JtagDevice device = model::build_performance_fixture();
    device.id = demo::kDemoDeviceId;
    session.added_entry = true;
    session.added_index = model.add_and_select(std::move(device));
}

std::string shortest_decimal(double value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

}  // namespace

bool demo_start_allowed(const MainApp& app) {
    return !app.busy().any() && !app.adapters().state().connected_adapter && app.capture().waveform().history().samples_appended() == 0;
}

bool demo_mode(const MainApp& app) {
    const BusyOperations busy = app.busy();
    return synthetic_shown(app) && app.onboarding.support_panel.demo_session.selection_saved && !app.adapters().state().connected_adapter &&
           !busy.cable_busy() && !app.recording().save_pending();
}

bool demo_exit_allowed(const MainApp& app) { return demo_mode(app) && !app.recording().load_pending(); }

void generate_performance_fixture(MainApp& app) {
    if (!demo_start_allowed(app)) {
        app.services().set_status_text(app.tr(kDemoRefused));
        app.services().log(LogLevel::Warning, std::string(kDemoRefused));
        return;
    }
    select_demo_device(app);
    app.onboarding.support_panel.demo_active = true;
    // What belonged to the previous waveform goes: a pending rename, the pin selection, the
    // validation result, the counters and the view's cursors and window.
    (void)app.pins().take_rename_request();
    app.pins().clear_selection();
    app.capture().empty_history();

    const auto started = std::chrono::steady_clock::now();
    demo::SyntheticCapture generated = demo::generate_synthetic_capture(wall_clock_unix_ms());
    std::vector<std::size_t> lanes(demo::kSyntheticLanes);
    std::iota(lanes.begin(), lanes.end(), std::size_t{0});
    app.capture().waveform().load_recording(std::move(generated.samples), lanes, {generated.segment}, {});
    const double elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

    app.capture().waveform().set_source(demo::kSyntheticSource);
    app.window().show_tab(CentralTab::Waveform);
    // The Help menu's guide page would stand in front of the demo's waveform.
    app.window().set_setup_guide_requested(false);
    const std::string ms = shortest_decimal(elapsed_ms);
    app.services().set_status_text(i18n::translate_fill(app.chinese(), "Generated 100,000 samples x 32 lanes in {ms} ms", {{"ms", ms}}));
    app.services().log(LogLevel::Success, i18n::translate_fill(false, "Generated 100,000 samples x 32 lanes in {ms} ms", {{"ms", ms}}));
    app.window().set_setup_guide_active(true);
    app.onboarding.support_panel.open = true;
}

bool remove_onboarding_demo_device(DemoSession& session, std::vector<model::JtagDevice>& devices, std::size_t& selected_index) {
    const DemoSession saved = session;
    session.selection_saved = false;
    session.added_entry = false;
    if (!saved.selection_saved || saved.previous_index >= devices.size()) return false;
    std::size_t restore = saved.previous_index;
    if (saved.added_entry && saved.added_index < devices.size() && devices[saved.added_index].id == demo::kDemoDeviceId &&
        saved.added_index != restore) {
        devices.erase(devices.begin() + static_cast<std::ptrdiff_t>(saved.added_index));
        if (restore > saved.added_index) --restore;
    }
    selected_index = restore;
    return true;
}

void end_demo(MainApp& app) {
    app.onboarding.support_panel.demo_active = false;
    std::size_t selected = app.model().selected_index();
    const bool removed = remove_onboarding_demo_device(app.onboarding.support_panel.demo_session, app.model().devices(), selected);
    app.model().set_selected_index(selected);
    if (!removed) return;
    app.capture().empty_history();
    app.capture().reset_scan_status();
    app.window().set_setup_guide_active(true);
    app.services().set_status_text(app.tr(kDemoEnded));
}

void run_demo_action(MainApp& app, view::DemoAction action) {
    switch (action) {
        case view::DemoAction::None: return;
        case view::DemoAction::Start:
            if (demo_start_allowed(app)) generate_performance_fixture(app);
            return;
        case view::DemoAction::Exit:
            if (demo_exit_allowed(app)) end_demo(app);
            return;
    }
}

}  // namespace qv::app
