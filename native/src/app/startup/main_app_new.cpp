// Construction of MainApp: the start-up records, the feature packages, the first log lines and
// the preview option.
#include "app/main_app.h"

#include "app/agent/agent_controller.h"
#include "app/cpu/cpu_controller.h"
#include "app/onboarding/onboarding_controller.h"
#include "app/recording/recording_controller.h"
#include "app/reports/reports_controller.h"
#include "app/roads/app_onboarding_roads.h"
#include "app/roads/app_workspace_roads.h"
#include "app/startup/main_app_roads.h"
#include "app/startup/preview_option.h"
#include "backends/known_taps.h"
#include "app/waveform/waveform_report_controller.h"
#include "app/workspace/workspace_controller.h"
#include "base/utf8.h"
#include "debug/openocd_mcu_library.h"
#include "i18n/translate.h"
#include "i18n/ui_language_file.h"
#include "onboarding/installed_extension.h"
#include "platform/serial_port_list.h"
#include "platform/user_dirs.h"

#include <cstdlib>
#include <type_traits>

namespace qv::app {

// mcu_probe_library is not filled in here; when it holds nothing, create uses
// debug::openocd_mcu_library().
StartupInputs startup_inputs_from_environment() {
    StartupInputs inputs;
    inputs.per_user_folder = platform::per_user_folder();
    auto language = i18n::load_startup_ui_language();
    inputs.language = language.language;
    inputs.language_file = std::move(language.file);
    // A value that is not valid UTF-8 is treated like an unset variable. The text is copied
    // because the pointer from getenv may not survive a later change to the environment.
    if (const char* raw = std::getenv("QUELLMAR_UI_PREVIEW"); raw != nullptr && base::is_valid_utf8(raw)) {
        inputs.ui_preview = std::string(raw);
    }
    inputs.extra_serial_ports = platform::extra_serial_ports_from_environment();
    return inputs;
}

namespace {

// Needs a fully built application: it reads the adapters' state, the onboarding's agreement state
// and the agent, and agent() goes through the roads.
void write_first_log_lines(MainApp& app, std::size_t adapters_found) {
    activity::push_activity_log(app.services().activity().activity_log, activity::LogLevel::Success, "Native Linux UI (GLFW and OpenGL) initialized without WebView.");
    activity::push_activity_log(app.services().activity().activity_log, activity::LogLevel::Info,
                      "Detected " + std::to_string(adapters_found) + " supported USB adapter(s).");
    if (app.adapters().state().ftdi_driver_problem) {
        activity::push_activity_log(app.services().activity().activity_log, activity::LogLevel::Warning, backends::ftdi_mpsse::ftdi_driver_error_text(*app.adapters().state().ftdi_driver_problem));
    }
    // While the agreement is still pending, the agent's start is left unfinished here.
    if (!app.onboarding().agreement_pending()) app.agent().finish_start();
}

// A missing, malformed or unknown option changes nothing and logs nothing. Each kind of request
// has its own branch below, and every branch but the tour's own clears the tour step, so a
// previewed page opens without one.
void apply_preview_option(MainApp& app, const std::optional<std::string>& raw) {
    if (!raw) return;
    auto request = parse_preview_option(*raw);
    if (!request) return;
    // The branch is picked at compile time from the request's type. A new request type without a
    // branch here would compile and do nothing.
    std::visit(
        [&app](const auto& r) {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, PreviewTab>) {
                app.window().show_tab(r.tab);
                app.onboarding().set_tour_step(std::nullopt);
            } else if constexpr (std::is_same_v<R, PreviewTourStep>) {
                app.onboarding().set_tour_step(r.step);
            } else if constexpr (std::is_same_v<R, PreviewWindow>) {
                // Any kind other than Settings opens the extensions window, so a third window kind
                // needs its own case here.
                if (r.window == PreviewWindowKind::Settings) app.window().set_settings_open(true);
                else app.window().set_extensions_open(true);
                app.onboarding().set_tour_step(std::nullopt);
            } else if constexpr (std::is_same_v<R, PreviewDetails>) {
                app.window().open_details(r.section);
                app.onboarding().set_tour_step(std::nullopt);
            } else if constexpr (std::is_same_v<R, PreviewTopProbe>) {
                app.onboarding().set_tour_step(std::nullopt);
                // The outcome shows in the status texts and the log.
                if (!r.path.empty()) (void)app.workspace().import_topjtag_project(r.path);
            } else if constexpr (std::is_same_v<R, PreviewWaveform>) {
                app.onboarding().set_tour_step(std::nullopt);
                app.window().show_tab(CentralTab::Waveform);
                // A returned text means the load was refused. It is logged as an error and
                // start-up goes on with the waveform tab shown.
                if (auto refusal = app.request_waveform_load(r.path, recording::WaveformLoadTarget::MainWaveform)) {
                    app.services().log(LogLevel::Error, i18n::translate_fill(app.chinese(), "UI preview: {error}", {{"error", *refusal}}));
                }
            }
        },
        *request);
}

}  // namespace

// Out of line: the controllers are declared only in main_app.h.
MainApp::MainApp() = default;
// The controllers are held by pointer, so a move leaves them at their addresses and their
// references to each other stay valid. The roads' pointers back to MainApp do not follow by
// themselves; the accessors renew them.
MainApp::MainApp(MainApp&&) noexcept = default;
MainApp& MainApp::operator=(MainApp&&) noexcept = default;
MainApp::~MainApp() = default;

CpuController& MainApp::cpu() { return *cpu_; }
const CpuController& MainApp::cpu() const { return *cpu_; }

// Builds the controllers in dependency order, since each constructor takes references to the ones
// made before it. model_ and board_control_ are dereferenced below without being assigned here, so
// default construction must already have provided them. A new controller goes after everything it
// refers to and before the agent if the agent's commands are to reach it.
MainApp MainApp::create(const StartupInputs& inputs) {
    MainApp app;
    // The stored language decides every text of the construction.
    app.services_ = std::make_unique<SharedServices>(inputs.language, inputs.language_file);
    // Set before any controller exists, so the log's start time precedes the entries their
    // construction may add.
    app.services_->activity().activity_log.started_at = platform::monotonic_now();
    app.adapters_ = std::make_unique<AdaptersController>(*app.services_);
    // Captures the model's own address, not `app`: the local `app` may be moved on return, and a
    // reference to it would then dangle. The devices are read on each call, so the known TAPs
    // follow later changes to the model.
    app.adapters_->set_known_taps_source([model = app.model_.get()] { return backends::known_taps(model->devices()); });
    // The capture keeps to the adapters built just above, so these two cannot change places.
    app.capture_ = std::make_unique<CaptureController>(*app.services_, *app.adapters_);
    i18n::set_current_ui_language(inputs.language);
    app.cpu_ = std::make_unique<CpuController>(*app.services_);
    app.pins_ = std::make_unique<PinsController>(*app.services_);
    app.reports_ = std::make_unique<ReportsController>(*app.services_);
    app.recording_ = std::make_unique<RecordingController>(*app.services_);
    app.waveform_report_ = std::make_unique<WaveformReportController>(*app.services_);

    // Acceptance record: decides whether only the agreement page shows.
    app.onboarding_roads_ = std::make_unique<AppOnboardingRoads>();
    app.onboarding_ = std::make_unique<OnboardingController>(*app.services_, *app.onboarding_roads_, *app.model_, *app.pins_, *app.recording_);
    // Has to come before the first log lines, which ask whether the agreement is pending before
    // they finish the agent's start.
    app.onboarding_->read_agreement_record(inputs.per_user_folder);

    app.packages_ = std::make_unique<PackagesController>(*app.services_);
    app.compare_ = std::make_unique<CompareController>(*app.services_, *app.packages_);
    app.converter_ = std::make_unique<ConverterController>(*app.packages_);

    // The search runs here, but its count is only logged at the end, when the other controllers
    // are there.
    const std::size_t adapters_found = app.adapters_->refresh();

    app.packages_->read_records(inputs.per_user_folder);

    // Read before the preview option is applied, so the tour step that option sets or clears has
    // the last word.
    app.onboarding_->read_tour_record(inputs.per_user_folder);

    app.services().set_status_text(app.tr("Native UI ready"));

    app.updater_ = std::make_unique<UpdaterController>(*app.services_);
    app.terminal_ = std::make_unique<TerminalController>(*app.services_, inputs.extra_serial_ports);
    app.mcu_debug_ = std::make_unique<McuDebugController>(
        *app.services_, inputs.mcu_probe_library ? *inputs.mcu_probe_library : debug::openocd_mcu_library());
    app.cpu_debug_ = std::make_unique<CpuDebugController>(*app.services_, *app.adapters_);
    app.settings_ = std::make_unique<SettingsController>(*app.services_);
    // These roads hold a null application pointer until workspace() is first called, so the
    // controller's constructor must not call through them.
    app.workspace_roads_ = std::make_unique<AppWorkspaceRoads>();
    app.workspace_ = std::make_unique<WorkspaceController>(*app.services_, *app.workspace_roads_, *app.model_, *app.pins_, *app.terminal_, *app.packages_);
    // Points at the local `app` for now. Once the result has reached its final place, agent() and
    // roads() re-point it on each call.
    app.roads_ = std::make_unique<MainAppRoads>(app);
    // The targets are bound to the objects behind the pointers, so all of them must exist by now.
    // Replacing one of these controllers later would leave the agent with a dangling reference.
    app.agent_ = std::make_unique<AgentController>(
        *app.services_, agent_commands::CommandTargets{.services = *app.services_,
                                                       .adapters = *app.adapters_,
                                                       .capture = *app.capture_,
                                                       .terminal = *app.terminal_,
                                                       .pins = *app.pins_,
                                                       .model = *app.model_,
                                                       .mcu_debug = *app.mcu_debug_,
                                                       .cpu_debug = *app.cpu_debug_,
                                                       .cpu = *app.cpu_,
                                                       .packages = *app.packages_,
                                                       .board_control = *app.board_control_,
                                                       .recording = *app.recording_,
                                                       .waveform_report = *app.waveform_report_,
                                                       .roads = *app.roads_});
    // The stored pairing code and the package state, once the packages are read.
    app.agent().settle_at_startup();
    // Plain pointers that own nothing. They stay valid when MainApp moves, but the list must be
    // filled after the controllers it names are created.
    app.controllers_ = {app.terminal_.get(), app.mcu_debug_.get(), app.cpu_debug_.get(), app.board_control_.get(),
                        app.pins_.get(), app.reports_.get(), app.converter_.get(), app.compare_.get()};

    write_first_log_lines(app, adapters_found);
    // Last of all, because a preview may import a project or start a waveform load, which needs
    // the whole application in place.
    apply_preview_option(app, inputs.ui_preview);
    return app;
}

}  // namespace qv::app
