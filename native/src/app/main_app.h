#pragma once
// MainApp: the whole application state, owned by the window shell and lent to every frame.
// One record of named per-subsystem states (app.capture, app.adapters, ...); its operations live
// in one file per concern under the subsystem's folder of app/. The subsystems already turned
// into controllers (app.pins()) live on the heap, so that MainApp can still be moved.

#include "app/adapters/adapters_state.h"
#include "app/agent/agent_state.h"
#include "app/capture/capture_state.h"
#include "app/cpu/cpu_state.h"
#include "app/frame/frame_context.h"
#include "app/log/activity_state.h"
#include "app/model/model_state.h"
#include "app/onboarding/onboarding_state.h"
#include "app/packages/packages_state.h"
#include "app/pins/pins_controller.h"
#include "app/recording/recording_files_state.h"
#include "app/reports/reports_controller.h"
#include "app/terminal/terminal_state.h"
#include "app/view/repaint_rule.h"
#include "app/waveform/screenshot_report_state.h"
#include "app/window/window_state.h"
#include "app/workspace/pin_assignment_report.h"
#include "app/workspace/workspace_preparation.h"
#include "app/workspace/workspace_state.h"
#include "base/result.h"
#include "formats/pins/pin_assignments.h"
#include "platform/atomic_file.h"
#include "capture/software_trigger.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace qv::app {

using activity::LogLevel;

// What construction reads from outside: the per-user folder lookup and the preview option.
struct StartupInputs {
    Result<std::filesystem::path, std::string> per_user_folder = err(std::string("not looked up"));
    std::optional<std::string> ui_preview;  // raw QUELLMAR_UI_PREVIEW, already known to be UTF-8
    i18n::UiLanguage language = i18n::UiLanguage::English;
    std::optional<std::filesystem::path> language_file;
    std::vector<std::string> extra_serial_ports;  // device paths the terminal lists beside the found ports
};

// Reads LOCALAPPDATA, the stored UI language and QUELLMAR_UI_PREVIEW.
StartupInputs startup_inputs_from_environment();

class MainApp {
public:
    WindowState window;
    OnboardingState onboarding;
    PackagesState packages;
    ActivityState activity;
    ModelState model;
    AdaptersState adapters;
    CaptureState capture;
    RecordingFilesState recording_files;
    CpuState cpu;
    AgentState agent;
    TerminalState terminal;
    WorkspaceState workspace;
    ScreenshotReportState waveform_report;

    // The subsystems with a controller of their own.
    PinsController& pins() { return *pins_; }
    const PinsController& pins() const { return *pins_; }
    ReportsController& reports() { return *reports_; }
    const ReportsController& reports() const { return *reports_; }

    // Never fails: every unreadable record becomes its default state.
    static MainApp create(const StartupInputs& inputs);

    // One frame (called by the shell on the UI thread).
    void update(FrameContext& ctx, FramePainter& painter);
    // Called once after the last frame, before the state is dropped.
    void on_exit();
    static std::array<float, 4> clear_color();

    // The agreement page's "I Agree and Continue".
    void accept_first_run_agreement(std::uint64_t now_unix_ms);

    // The waveform shown is a recording whose device pin model has changed since it was stored.
    bool replay_model_changed() const;

    view::RepaintInputs repaint_inputs(std::optional<std::uint64_t> now_unix_ms) const;

    // Translation in the language the window shows.
    bool chinese() const { return window.ui_language == i18n::UiLanguage::TraditionalChinese; }
    std::string tr(std::string_view english) const;

    // JTAG adapters: list them again (returns how many), connect the selected one, disconnect.
    // Connect and disconnect answer with the text their caller shows or discards, or the error.
    std::size_t refresh_adapters();
    Result<std::string, backends::ConnectError> connect_adapter();
    Result<std::string, backends::DisconnectError> disconnect_adapter();
    // Refresh of the Cable and device popup: lists the adapters again and logs what it found.
    std::size_t rescan_usb_adapters();
    // A warning line with the FTDI driver's problem, when the last adapter listing recorded one.
    void log_ftdi_driver_warning();
    // A JTAG or waveform-file operation runs: a chain read, a capture, a CPU-package job, a save or load.
    bool jtag_or_file_busy() const;
    // A CPU-package job holds the adapter.
    bool cpu_busy() const;
    // Direct TCK control: the connected link's clock as MHz text (nothing for tool-managed
    // cables or while a capture holds the link), whether Apply TCK acts, and the apply itself,
    // which programs the stored request and logs the clock the adapter then runs.
    std::optional<std::string> connected_tck_mhz() const;
    bool tck_apply_enabled() const;
    void apply_tck();

    // Shows another device model; the waveform of the previous one is cleared.
    void select_device(std::size_t index);
    // File > Import BSDL and File > Apply LPF: ask for the file, then import it; nothing while busy.
    void import_bsdl_dialog();
    void import_pin_assignment_dialog();

    // Boundary-scan capture: start, chain result, intake, stop.
    model::JtagDevice& selected_device();
    const model::JtagDevice& selected_device() const;
    void start_scan();
    void check_physical_idcode();
    bool check_bsdl_idcode(const Result<backends::IdcodeComparison, std::string>& comparison);
    void handle_chain_scan_result();
    std::optional<capture::TriggerHit> ingest_scans(std::vector<backends::ScanRecord> scans);
    void stop_scan(std::string_view log_text, std::string_view display_text);
    void interrupt_capture(const backends::CaptureStopError& reason);
    void poll_scan_session();
    void watch_usb_cable();
    void report_trigger_hit(const capture::TriggerHit& hit);

    // Waveform files: start a save or load, take their results, apply a loaded recording.
    // A save with ExistingTarget::Keep (an agent's) only ever creates a new file.
    std::optional<std::string> start_recording_save(const std::filesystem::path& path,
                                                    platform::ExistingTarget existing = platform::ExistingTarget::Replace);
    std::optional<std::string> request_waveform_load(const std::filesystem::path& path, recording::WaveformLoadTarget target);
    void poll_recording_save();
    void poll_recording_load();
    void apply_loaded_recording(model::LoadedWaveform recording, const std::filesystem::path& path,
                                std::optional<model::JtagDevice> device_snapshot, recording::WaveformLoadTarget target);
    // Load .QM from a menu: asks "Save the pin layout?" first while the shown recording's pin
    // layout has changed; nothing while a capture, chain or file job runs.
    void request_recording_load();
    // The answer to "Save the pin layout?": closes the prompt and carries out the pending action.
    void answer_layout_prompt(LayoutPromptChoice choice);
    // The Settings window's workspace buttons: ask for the file, then load or import it.
    void load_workspace();
    void import_pin_config();
    // Writes the main waveform as VCD (or CSV) before returning: the number of samples written,
    // or the error text.
    Result<std::uint64_t, std::string> export_waveform_file(bool vcd, const std::filesystem::path& path,
                                                            platform::ExistingTarget existing);

    // Waveform screenshot report: the request (the metadata path, or the refusal's text) and the
    // per-frame step, run after the central page is laid out, that takes and writes the screenshot.
    Result<std::filesystem::path, std::string> request_waveform_screenshot_report(const std::filesystem::path& output,
                                                                                  bool cpu_package);
    void finish_waveform_screenshot_report(FrameContext& ctx);

    // The confirmed clear-all of the main waveform (stops a running capture first).
    void clear_waveform_history();

    // Agent Bridge: the start after the agreement (or at the end of start-up), the per-frame
    // hand-off, the stop, and the commands' answers.
    void finish_agent_mcp_start();
    void install_agent_mcp_package();
    void pump_agent_requests();
    void stop_agent_bridge();
    // The Agent MCP card's "Regenerate code": stops the bridge, saves a new code and restarts.
    void regenerate_agent_mcp_code();
    std::uint8_t agent_tool_flags() const;
    agent::http::AgentReply execute_agent_command(agent::AgentCommand command, platform::MonotonicInstant deadline);
    nlohmann::json agent_status_json() const;
    // Interfaces, status, waveform analysis and recent problems; runs the vendor-tool searches.
    nlohmann::json agent_report_json() const;
    // The adapter list, the selection, the connected adapter and the FTDI driver's problem.
    nlohmann::json adapter_list_json() const;
    // Serial terminal: the port list, the connection, the frame's receive and run phases, the
    // command line's send, the terminal log, and macro or workflow runs. Failures come back as
    // the text the caller shows or logs.
    std::size_t refresh_serial_ports();
    Status<std::string> connect_serial_terminal();
    void close_serial_terminal();
    void disconnect_serial_terminal();
    void poll_serial_terminal();
    void poll_terminal_run();
    void send_terminal_command();
    void log_terminal_traffic(terminal::TrafficDirection direction, std::string_view bytes);
    void start_terminal_log(const std::filesystem::path& path);
    void stop_terminal_log();
    Status<std::string> parse_terminal_macro(std::string_view text, std::string_view source);
    Status<std::string> start_terminal_steps(std::vector<terminal::TerminalStep> steps, std::string_view source);
    void stop_terminal_macro();
    void save_terminal_macro(const std::filesystem::path& path);
    void load_terminal_macro(const std::filesystem::path& path);
    // Workspaces: save the whole set-up (asking for the file, or to a given one) and load one.
    // Each reports through the activity log; a refused load changes nothing.
    void save_workspace();
    Status<WorkspaceError> save_workspace_to(const std::filesystem::path& path);
    Status<WorkspaceError> load_workspace_from(const std::filesystem::path& path);
    formats::workspace::WorkspaceFile workspace_snapshot() const;
    // A legacy pin configuration applied to the selected device; a refused file changes nothing.
    Status<WorkspaceError> import_pin_config_from(const std::filesystem::path& path);
    // A TopJTAG Probe project merged into the device list: the report (keys sorted), or the bare
    // reason it was refused (the device list, selection and capture then stay as they were).
    Result<nlohmann::json, std::string> import_topjtag_project(const std::filesystem::path& path);

    // Import BSDL and pin assignment from a chosen file; each logs its outcome, and a file that
    // cannot be read or parsed changes nothing. The apply steps are what agents call as well.
    void import_bsdl_from(const std::filesystem::path& path);
    // The device's name and pin count; the device becomes the selected one.
    std::pair<std::string, std::size_t> apply_imported_bsdl(model::JtagDevice device, bool replace_same_name);
    void import_pin_assignment_from(const std::filesystem::path& path);
    PinAssignmentReport apply_pin_assignment(const std::filesystem::path& source,
                                             std::span<const formats::pins::PinAssignment> entries);

    // Ends a capture and joins every capture and file worker (window closing).
    void stop_capture_workers();

    // The setup step the user has reached, from the adapters, the chain read and the device.
    backends::SetupProgress workflow_stage() const;
    // The environment check: start a run unless one is pending; take its report (per frame).
    void start_environment_check();
    void poll_environment_check();
    // File menu and setup guide: the native dialogs in front of the waveform-file operations.
    // Each does nothing while the operations it would disturb run, and logs its own outcome.
    void save_recording_dialog();
    void load_recording_dialog();
    void topjtag_import_dialog();
    void export_waveform_dialog(bool vcd);
    // The language selector's choice: the next frame is drawn in it, and it is remembered.
    void choose_ui_language(i18n::UiLanguage language);

private:
    MainApp() = default;

    // On the heap, so that moving MainApp leaves every controller where it is.
    std::unique_ptr<PinsController> pins_ = std::make_unique<PinsController>();
    std::unique_ptr<ReportsController> reports_ = std::make_unique<ReportsController>();

    void start_capture_after_chain_check();
    void close_adapter_connection();
    void report_worker_fault(const backends::CaptureStopError& fault);
    void reset_cable_watch();
    void handle_cable_removed();
    void log(LogLevel level, std::string message);
    // Applies one runner event; true when it ends the run.
    bool apply_terminal_run_event(terminal::TerminalRunEvent& event);
    void close_terminal_on_exit();
    void reset_scan_status();
    void install_workspace(PreparedWorkspace prepared);
    void apply_waveform_preferences(const formats::workspace::WaveformPreferences& prefs);
    void apply_terminal_preferences(const formats::workspace::TerminalPreferences& prefs, bool current_schema);
    bool file_job_pending() const;

    void apply_preview_option(const std::optional<std::string>& raw);
    void read_feature_packages(const Result<std::filesystem::path, std::string>& per_user_folder);
    void write_first_log_lines(std::size_t adapters_found);
    void settle_agent_mcp_at_startup();
    void report_agent_mcp(LogLevel level, std::string message);
    Result<std::unique_ptr<agent::AgentBridgeHandle>, platform::IoError> start_agent_bridge(const std::string& code);

    void complete_waveform_screenshot_report(const PendingScreenshotReport& report, const FramePixels& image,
                                             std::optional<std::uint64_t> now_unix_ms);
    void fail_waveform_screenshot_report(const PendingScreenshotReport& report, std::string failure);

    void record_main_window_handle(FrameContext& ctx);
    void guard_window_close(FrameContext& ctx);
    void layout_main_window(FrameContext& ctx, FramePainter& painter);
    void schedule_next_frame(FrameContext& ctx);
};

// The process-wide copy of the main window's native handle, read by other threads.
void publish_main_window_handle(std::uintptr_t handle);
std::optional<std::uintptr_t> published_main_window_handle();

}  // namespace qv::app