#pragma once
// MainApp: the whole application state, owned by the window shell and lent to every frame.
// Converted subsystems are controllers (app/<subsystem>/) that own their state; MainApp keeps
// them in frame order with the shared services, runs the frame and holds start-up and exit. The
// other subsystems are named states (app.onboarding, app.cpu, ...) whose operations are free
// functions over the application, declared in their folder's *_operations.h.
// MainApp is moved by value (create returns it): the shared services and the controllers live
// on the heap, so the references they hold to each other survive the move.

#include "app/adapters/adapters_controller.h"
#include "app/board_control/board_control_controller.h"
#include "app/capture/capture_controller.h"
#include "app/compare/compare_controller.h"
#include "app/converter/converter_controller.h"
#include "app/cpu_debug/cpu_debug_controller.h"
#include "app/frame/frame_context.h"
#include "app/mcu/mcu_debug_controller.h"
#include "app/menu/menu_actions.h"
#include "app/model/model_controller.h"
#include "app/packages/packages_controller.h"
#include "app/panels/panel_roads.h"
#include "app/panels/panel_sources.h"
#include "app/pins/pins_controller.h"
#include "app/settings/settings_controller.h"
#include "app/shared_services.h"
#include "app/startup/startup_inputs.h"
#include "app/startup/termination_request.h"
#include "app/terminal/terminal_controller.h"
#include "app/updater/updater_controller.h"
#include "app/view/repaint_rule.h"
#include "app/window/window_controller.h"
#include "base/result.h"
#include "model/loaded_waveform.h"
#include "platform/atomic_file.h"
#include "recording/load_job.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv::app {

class AgentController;
class AppOnboardingRoads;
class AppWorkspaceRoads;
class CpuController;
class MainAppRoads;
class OnboardingController;
class RecordingController;
class ReportsController;
class WaveformReportController;
class WorkspaceController;
struct ReportSources;
enum class ClearPromptChoice : std::uint8_t;
enum class ReportRequest : std::uint8_t;

class MainApp : private MenuRoads, private PanelRoads {
public:

    // Never fails: every unreadable record becomes its default state.
    static MainApp create(const StartupInputs& inputs);
    MainApp(MainApp&&) noexcept;
    MainApp& operator=(MainApp&&) noexcept;
    ~MainApp();

    // One frame (called by the shell on the UI thread).
    void update(FrameContext& ctx, FramePainter& painter);
    // While a native dialog holds the UI thread: a running capture takes its scans as a frame
    // would, so none overflow the worker's buffer.
    void keep_capture_going();
    // Called once after the last frame, before the state is dropped.
    void on_exit(ExitCause cause = ExitCause::Closed);
    static std::array<float, 4> clear_color();

    // The agreement page's "I Agree and Continue".
    void accept_first_run_agreement(std::uint64_t now_unix_ms);

    // The waveform shown is a recording whose device pin model has changed since it was stored.
    bool replay_model_changed() const override;

    view::RepaintInputs repaint_inputs(std::optional<std::uint64_t> now_unix_ms) const;

    // The application's busy state: its cable lease, its capture and its waveform-file jobs.
    BusyOperations busy() const override;
    // What a capture step reads from and tells the rest of the application; the same roads the
    // agent drives, pointed at this MainApp first, so a moved MainApp is followed.
    const CaptureRoads& roads();

    // The roads from the waveform files to the capture, the device list, the CPU package run and
    // the window: each gathers what the recording controller reads and puts its outcome in place.
    // A save with ExistingTarget::Keep (an agent's) only ever creates a new file.
    std::optional<std::string> start_recording_save(const std::filesystem::path& path,
                                                    platform::ExistingTarget existing = platform::ExistingTarget::Replace);
    std::optional<std::string> request_waveform_load(const std::filesystem::path& path, recording::WaveformLoadTarget target);
    void poll_recording_save();
    void poll_recording_load();
    void apply_loaded_recording(model::LoadedWaveform recording, const std::filesystem::path& path,
                                std::optional<model::JtagDevice> device_snapshot, recording::WaveformLoadTarget target);
    // Writes the main waveform as VCD (or CSV) before returning: the number of samples written,
    // or the error text.
    Result<std::uint64_t, std::string> export_waveform_file(bool vcd, const std::filesystem::path& path,
                                                            platform::ExistingTarget existing);
    // File menu and setup guide: the native dialogs in front of the waveform-file operations.
    // Each does nothing while the operations it would disturb run, and logs its own outcome.
    void save_recording_dialog();
    void load_recording_dialog();
    void export_waveform_dialog(bool vcd) override;
    void topjtag_import_dialog();
    // Load .QM from a menu: asks "Save the pin layout?" first while the shown recording's pin
    // layout has changed; nothing while a capture, chain or file job runs.
    void request_recording_load() override;
    // The answer to "Save the pin layout?": closes the prompt and carries out the pending action.
    void answer_layout_prompt(LayoutPromptChoice choice) override;
    // The answer to the clear-all prompt: closes it, and Clear All clears the main waveform.
    void answer_clear_waveform_prompt(ClearPromptChoice choice) override;
    // Waveform screenshot report: the metadata path, or the refusal's text; the tab of the
    // reported view is shown.
    Result<std::filesystem::path, std::string> request_waveform_screenshot_report(const std::filesystem::path& output, bool cpu_package);
    // Runs one report over what it reads of the window and keeps the validation it made.
    void run_report(ReportRequest report);
    ReportSources report_sources() const;

    // The activity log and the window's language, shared by every controller.
    SharedServices& services() { return *services_; }
    const SharedServices& services() const { return *services_; }
    bool chinese() const { return services_->chinese(); }
    std::string tr(std::string_view english) const { return services_->tr(english); }

    // The subsystems with a controller of their own.
    AdaptersController& adapters() { return *adapters_; }
    const AdaptersController& adapters() const { return *adapters_; }
    CaptureController& capture() { return *capture_; }
    const CaptureController& capture() const { return *capture_; }
    TerminalController& terminal() { return *terminal_; }
    const TerminalController& terminal() const { return *terminal_; }
    PinsController& pins() { return *pins_; }
    const PinsController& pins() const { return *pins_; }
    ReportsController& reports();
    const ReportsController& reports() const;
    RecordingController& recording();
    const RecordingController& recording() const;
    WaveformReportController& waveform_report();
    const WaveformReportController& waveform_report() const;
    McuDebugController& mcu_debug() { return *mcu_debug_; }
    const McuDebugController& mcu_debug() const { return *mcu_debug_; }
    CpuDebugController& cpu_debug() { return *cpu_debug_; }
    const CpuDebugController& cpu_debug() const { return *cpu_debug_; }
    ConverterController& converter() { return *converter_; }
    const ConverterController& converter() const { return *converter_; }
    WindowController& window() { return *window_; }
    const WindowController& window() const { return *window_; }
    ModelController& model() { return *model_; }
    const ModelController& model() const { return *model_; }
    SettingsController& settings() { return *settings_; }
    const SettingsController& settings() const { return *settings_; }
    PackagesController& packages() { return *packages_; }
    const PackagesController& packages() const { return *packages_; }
    CompareController& compare() { return *compare_; }
    const CompareController& compare() const { return *compare_; }
    UpdaterController& updater() { return *updater_; }
    const UpdaterController& updater() const { return *updater_; }
    BoardControlController& board_control() { return *board_control_; }
    const BoardControlController& board_control() const { return *board_control_; }
    // Points the agent's roads at this MainApp first, so a moved MainApp is followed.
    AgentController& agent();
    const AgentController& agent() const;

    CpuController& cpu();
    const CpuController& cpu() const;

    // The menu bar's actions over the window and the subsystems they start; made for the call.
    MenuActions menu() override { return MenuActions(*window_, *this); }

    // What the painter is handed for this frame.
    PanelSources panel_sources();

    // Shows another device model: its waveform and scan status are cleared and the status line
    // says so. Nothing happens for the model already shown.
    void choose_device(std::size_t index) override;

    OnboardingController& onboarding();
    const OnboardingController& onboarding() const;
    WorkspaceController& workspace();
    const WorkspaceController& workspace() const;

private:
    MainApp();

    void record_main_window_handle(FrameContext& ctx);
    void guard_window_close(FrameContext& ctx);
    void layout_main_window(FrameContext& ctx, FramePainter& painter);
    void schedule_next_frame(FrameContext& ctx);

    // MenuRoads: the menu's roads into the subsystems without a controller of their own.
    view::MenuInputs menu_inputs() const override;
    backends::SetupProgress setup_stage() const override;
    bool adapter_connected() const override;
    void open_bsdl_import() override;
    void open_pin_assignment_import() override;
    void open_topjtag_import() override;
    void open_recording_save() override;
    void open_recording_load() override;
    void validate_waveform() override;
    void begin_environment_check() override;
    void begin_interface_tour() override;
    void generate_benchmark() override;
    void open_demo_support() override;
    void detect_cables() override;
    void begin_scan() override;

    // PanelRoads: what the panels ask of the application beside its controllers.
    const CaptureRoads& capture_roads() override { return roads(); }
    std::unique_ptr<PackageRoads> package_roads() override;
    std::unique_ptr<CpuCableOwner> cpu_cable() override;
    CpuPackageContext cpu_package_context() const override;

    std::unique_ptr<SharedServices> services_;
    std::unique_ptr<WindowController> window_ = std::make_unique<WindowController>();
    std::unique_ptr<ModelController> model_ = std::make_unique<ModelController>();
    std::unique_ptr<SettingsController> settings_;
    std::unique_ptr<AdaptersController> adapters_;
    std::unique_ptr<CaptureController> capture_;
    std::unique_ptr<TerminalController> terminal_;
    std::unique_ptr<PinsController> pins_;
    std::unique_ptr<ReportsController> reports_;
    std::unique_ptr<RecordingController> recording_;
    std::unique_ptr<WaveformReportController> waveform_report_;
    std::unique_ptr<McuDebugController> mcu_debug_;
    std::unique_ptr<CpuDebugController> cpu_debug_;
    std::unique_ptr<PackagesController> packages_;
    std::unique_ptr<CompareController> compare_;
    std::unique_ptr<ConverterController> converter_;
    std::unique_ptr<UpdaterController> updater_;
    std::unique_ptr<BoardControlController> board_control_ = std::make_unique<BoardControlController>();
    std::unique_ptr<CpuController> cpu_;
    // The agent drives the other subsystems: through their controllers, and through the roads
    // for those that are still states here.
    std::unique_ptr<MainAppRoads> roads_;
    std::unique_ptr<AgentController> agent_;
    // Each controller's roads to the rest of the application, pointed at it whenever reached.
    std::unique_ptr<AppOnboardingRoads> onboarding_roads_;
    std::unique_ptr<OnboardingController> onboarding_;
    std::unique_ptr<AppWorkspaceRoads> workspace_roads_;
    std::unique_ptr<WorkspaceController> workspace_;
    // The controllers in frame order.
    std::vector<Controller*> controllers_;
};

// The process-wide copy of the main window's native handle, read by other threads.
void publish_main_window_handle(std::uintptr_t handle);
std::optional<std::uintptr_t> published_main_window_handle();

}  // namespace qv::app