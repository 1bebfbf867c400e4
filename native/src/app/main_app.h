#pragma once
// MainApp: the whole application state, owned by the window shell and lent to every frame.
// Converted subsystems are controllers (app/<subsystem>/) that own their state; MainApp keeps
// them in frame order with the shared services, runs the frame and holds start-up and exit. The
// other subsystems are named states (app.capture, app.adapters, ...) whose operations are free
// functions over the application, declared in their folder's *_operations.h.
// MainApp is moved by value (create returns it): the shared services and the controllers live
// on the heap, so the references they hold to each other survive the move.

#include "app/adapters/adapters_controller.h"
#include "app/agent/agent_state.h"
#include "app/board_control/board_control_state.h"
#include "app/capture/capture_controller.h"
#include "app/compare/waveform_compare.h"
#include "app/converter/converter_controller.h"
#include "app/cpu/cpu_state.h"
#include "app/cpu_debug/cpu_debug_controller.h"
#include "app/frame/frame_context.h"
#include "app/mcu/mcu_debug_controller.h"
#include "app/model/model_state.h"
#include "app/onboarding/onboarding_state.h"
#include "app/packages/packages_state.h"
#include "app/pins/pins_controller.h"
#include "app/recording/recording_files_state.h"
#include "app/reports/reports_controller.h"
#include "app/settings/settings_state.h"
#include "app/shared_services.h"
#include "app/terminal/terminal_controller.h"
#include "app/updater/updater_state.h"
#include "app/view/repaint_rule.h"
#include "app/waveform/screenshot_report_state.h"
#include "app/window/window_state.h"
#include "app/workspace/workspace_state.h"
#include "base/result.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv::app {

// What construction reads from outside: the per-user folder lookup, the preview option and the
// debug-probe library the MCU tab uses.
struct StartupInputs {
    Result<std::filesystem::path, std::string> per_user_folder = err(std::string("not looked up"));
    std::optional<std::string> ui_preview;  // raw QUELLMAR_UI_PREVIEW, already known to be UTF-8
    i18n::UiLanguage language = i18n::UiLanguage::English;
    std::optional<std::filesystem::path> language_file;
    std::vector<std::string> extra_serial_ports;  // device paths the terminal lists beside the found ports
    std::optional<debug::McuProbeLibrary> mcu_probe_library;  // absent: OpenOCD
};

// Reads LOCALAPPDATA, the stored UI language and QUELLMAR_UI_PREVIEW.
StartupInputs startup_inputs_from_environment();

class MainApp {
public:
    WindowState window;
    OnboardingState onboarding;
    PackagesState packages;
    ModelState model;
    RecordingFilesState recording_files;
    CpuState cpu;
    WaveformCompare waveform_compare;
    AgentState agent;
    BoardControlState board_control;
    WorkspaceState workspace;
    ScreenshotReportState waveform_report;
    SettingsState settings;
    UpdaterState updater;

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

    // The application's busy state: its cable lease, its capture and its waveform-file jobs.
    BusyOperations busy() const;
    // What a capture step reads from and tells the rest of the application, for that one step.
    class CaptureRoadsHere;
    CaptureRoadsHere roads();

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
    ReportsController& reports() { return *reports_; }
    const ReportsController& reports() const { return *reports_; }
    McuDebugController& mcu_debug() { return *mcu_debug_; }
    const McuDebugController& mcu_debug() const { return *mcu_debug_; }
    CpuDebugController& cpu_debug() { return *cpu_debug_; }
    const CpuDebugController& cpu_debug() const { return *cpu_debug_; }
    ConverterController& converter() { return *converter_; }
    const ConverterController& converter() const { return *converter_; }

private:
    MainApp() = default;

    void record_main_window_handle(FrameContext& ctx);
    void guard_window_close(FrameContext& ctx);
    void layout_main_window(FrameContext& ctx, FramePainter& painter);
    void schedule_next_frame(FrameContext& ctx);

    std::unique_ptr<SharedServices> services_;
    std::unique_ptr<AdaptersController> adapters_;
    std::unique_ptr<CaptureController> capture_;
    std::unique_ptr<TerminalController> terminal_;
    std::unique_ptr<PinsController> pins_ = std::make_unique<PinsController>();
    std::unique_ptr<ReportsController> reports_ = std::make_unique<ReportsController>();
    std::unique_ptr<McuDebugController> mcu_debug_;
    std::unique_ptr<CpuDebugController> cpu_debug_;
    std::unique_ptr<ConverterController> converter_ = std::make_unique<ConverterController>();
    // The controllers in frame order.
    std::vector<Controller*> controllers_;
};

class MainApp::CaptureRoadsHere final : public CaptureRoads {
public:
    explicit CaptureRoadsHere(MainApp& app) : app_(app) {}
    model::JtagDevice& selected_device() const override;
    bool waveform_file_running() const override;
    void open_support_panel() const override;
    void show_waveform_tab() const override;
    void adapter_connection_closed() const override;
    void chain_identified(const backends::ChainScanReport& report) const override;

private:
    MainApp& app_;
};

inline MainApp::CaptureRoadsHere MainApp::roads() { return CaptureRoadsHere(*this); }

// The process-wide copy of the main window's native handle, read by other threads.
void publish_main_window_handle(std::uintptr_t handle);
std::optional<std::uintptr_t> published_main_window_handle();

}  // namespace qv::app