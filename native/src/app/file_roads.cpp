// MainApp's roads from the waveform files, the screenshot report and the reports to the
// subsystems they act on: each gathers what its controller reads of the others, calls it and puts
// the outcome in place (the device list, the capture, the CPU package run, the window).
#include "app/main_app.h"

#include "app/adapters/busy_operations.h"
#include "app/agent/agent_documents.h"
#include "app/agent/commands/terminal_status_document.h"
#include "app/capture/clear_waveform.h"
#include "app/cpu/cpu_controller.h"
#include "app/recording/recording_controller.h"
#include "app/reports/reports_controller.h"
#include "app/waveform/waveform_report_controller.h"
#include "app/workspace/workspace_controller.h"
#include "base/utf8.h"
#include "model/pin_layout_fingerprint.h"
#include "platform/open_dialog.h"
#include "waveform/record.h"
#include "waveform/time_scale.h"

namespace qv::app {
namespace {

// A shared non-empty id settles it. Otherwise the names must match and the part numbers must not
// contradict each other: ids "A" and "B" with the same name still match if one part number is
// empty, but not if both are filled in and differ.
bool same_device(const std::optional<model::JtagDevice>& snapshot, const model::JtagDevice& loaded) {
    if (!snapshot) return false;
    if (!snapshot->id.empty() && snapshot->id == loaded.id) return true;
    const bool part_numbers_clash = !snapshot->part_number.empty() && !loaded.part_number.empty() &&
                                    snapshot->part_number != loaded.part_number;
    return !snapshot->name.empty() && snapshot->name == loaded.name && !part_numbers_clash;
}

// The text after the colon is the recording's own source: "bench" becomes "recording-file:bench",
// and an empty source leaves no trailing colon.
std::string recording_source_text(const std::string& source) {
    return source.empty() ? std::string("recording-file") : "recording-file:" + source;
}

// The recording's device becomes the model's selection: the same device keeps what was read
// from the chain, another one is added and selected.
void select_recording_device(MainApp& app, model::JtagDevice device, const std::optional<model::JtagDevice>& snapshot) {
    // The snapshot is the selection as it stood when the load was requested, not as it is now. On
    // a match the scan properties come from it and the remaining fields, pins included, from the
    // recording.
    if (same_device(snapshot, device)) {
        const model::JtagDevice& s = *snapshot;
        device.ir_length = s.ir_length;
        device.bsr_length = s.bsr_length;
        device.idcode = s.idcode;
        device.idcode_mask = s.idcode_mask;
        device.idcode_patterns = s.idcode_patterns;
        device.sample_instruction = s.sample_instruction;
        device.idcode_instruction = s.idcode_instruction;
        device.sample_needs_review = s.sample_needs_review;
        app.model().selected_device() = std::move(device);
    } else {
        // A recording of another device carries no instruction we could trust to shift.
        device.sample_instruction.reset();
        device.idcode_instruction.reset();
        app.model().add_and_select(std::move(device));
    }
}

// A fresh CPU package waveform with the recording's device, under the main store's budget.
capture::Waveform& open_cpu_package_run(CpuController& cpu, const capture::WaveformHistory& main_store,
                                        model::JtagDevice device, const std::filesystem::path& path) {
    capture::Waveform& shown = cpu.open_package_run(std::move(device), path);
    // The caller loads the samples after this returns, so the shared budget is already in place
    // when they arrive.
    shown.history().share_budget_of(main_store);
    return shown;
}

// The log path is turned into valid UTF-8 for the report, with bad bytes replaced; an absent path
// stays absent instead of becoming an empty string.
reports::DiagnosticsTerminal diagnostics_terminal(const MainApp& app) {
    const TerminalState& t = app.terminal().state();
    return {.baud_rate = t.form.baud_rate,
            .connected = t.connected,
            .log_enabled = t.logging,
            .log_path = t.log_path ? std::optional<std::string>(base::to_utf8_lossy(t.log_path->string())) : std::nullopt,
            .macro_enabled = t.form.macro_enabled,
            .macro_running = agent_commands::terminal_macro_running(t),
            .selected_port = selected_terminal_port(app.terminal())};
}

}  // namespace

// These accessors dereference the controller pointers without a test, so they may be called only
// once the controllers exist.
ReportsController& MainApp::reports() { return *reports_; }
const ReportsController& MainApp::reports() const { return *reports_; }
RecordingController& MainApp::recording() { return *recording_; }
const RecordingController& MainApp::recording() const { return *recording_; }
WaveformReportController& MainApp::waveform_report() { return *waveform_report_; }
const WaveformReportController& MainApp::waveform_report() const { return *waveform_report_; }

// Puts a finished load on screen. Both targets share the middle steps: load the samples, fit the
// time scale, name the source. Only a main load changes the selected device, scan status,
// validation and replay memory; a package load leaves those alone and returns early.
void MainApp::apply_loaded_recording(model::LoadedWaveform recording, const std::filesystem::path& path,
                                     std::optional<model::JtagDevice> device_snapshot, recording::WaveformLoadTarget target) {
    const bool cpu_package = target == recording::WaveformLoadTarget::CpuPackage;
    if (!cpu_package) {
        select_recording_device(*this, std::move(recording.device), device_snapshot);
        capture_->reset_scan_status();
    }
    // By the end of this statement recording.device has been moved from on either path. Code below
    // that needs the device must ask the model, as the replay step does.
    capture::Waveform& shown = cpu_package ? open_cpu_package_run(*cpu_, capture_->waveform().history(), std::move(recording.device), path)
                                           : capture_->waveform();
    shown.load_recording(recording);
    // Follows the load so that the record being fitted is that of the new samples.
    waveform::fit_time_scale(waveform::record_of(shown).fields());
    shown.set_source(recording_source_text(recording.source));
    if (cpu_package) {
        window_->show_tab(CentralTab::Cpu);
        return;
    }

    // The validation on display was made for the waveform just replaced.
    capture_->set_waveform_validation(std::nullopt);
    // Id and pins are read from the model, so this depends on select_recording_device having run.
    // The fingerprint keeps the pin layout as it was at load time, for telling a later edit from
    // the loaded state.
    recording_->remember_replay(path, model_->selected_device().id, model::pin_layout_fingerprint(model_->selected_device().pins));
    window_->set_setup_guide_active(false);
    window_->show_tab(CentralTab::Waveform);
}

// When this is true, request_recording_load asks about the layout before another recording may
// replace it.
bool MainApp::replay_model_changed() const { return recording_->replay_layout_changed(capture_->waveform(), model_->selected_device()); }

// A returned text is the refusal; nothing means the save was accepted. How it ended is learned
// later, through poll_recording_save.
std::optional<std::string> MainApp::start_recording_save(const std::filesystem::path& path, platform::ExistingTarget existing) {
    return recording_->start_save(capture_->waveform(), model_->selected_device(), path, existing);
}

// Collects the facts on which the recording controller accepts or refuses, and returns its
// refusal, if there is one. Accepting only starts the load: the waveform on screen changes when
// poll_recording_load finds it finished.
std::optional<std::string> MainApp::request_waveform_load(const std::filesystem::path& path, recording::WaveformLoadTarget target) {
    recording::LoadRequestState state;
    // Both flags come from one reading of the busy state. The local variable hides the member
    // function of the same name, hence the explicit this.
    const BusyOperations busy = this->busy();
    state.save_or_load_pending = busy.waveform_file_running;
    state.capture_or_jtag_busy = busy.cable_busy();
    state.cpu_package_installed = packages_->installed(FeaturePackageId::CpuBoundaryIo);
    std::optional<model::JtagDevice> snapshot;
    // Copied now and carried with the request, so that the finished load can be matched with the
    // device it was asked for. A package load does not touch the selection and needs no copy.
    if (target == recording::WaveformLoadTarget::MainWaveform) snapshot = model_->selected_device();
    return recording_->request_load(path, target, state, std::move(snapshot));
}

// Carries out what answer_layout_prompt queued behind a save. Other action values need nothing
// from the window.
void MainApp::poll_recording_save() {
    const AfterSaveAction action = recording_->poll_save(capture_->waveform().source());
    // The load dialog is requested from the window here, not opened inside the poll.
    if (action == AfterSaveAction::OpenRecording) window_->request_load_dialog();
    if (action == AfterSaveAction::CloseWindow) window_->request_close();
}

// Does nothing until a load has finished, then applies it and reports the row count to the
// recording controller.
void MainApp::poll_recording_load() {
    std::optional<FinishedWaveformLoad> finished = recording_->poll_load();
    if (!finished) return;
    // Counted before the recording is moved into apply_loaded_recording, after which its rows can
    // no longer be relied on.
    const std::uint64_t count = model::row_count(finished->recording);
    apply_loaded_recording(std::move(finished->recording), finished->path, std::move(finished->device_snapshot), finished->target);
    recording_->loaded_into(count, finished->path, finished->target);
}

// Unlike a save, an export hands its result straight back to the caller, with no later poll.
Result<std::uint64_t, std::string> MainApp::export_waveform_file(bool vcd, const std::filesystem::path& path,
                                                                 platform::ExistingTarget existing) {
    return recording_->export_waveform(capture_->waveform(), model_->selected_device(), vcd, path, existing);
}

void MainApp::save_recording_dialog() {
    // Returns without a dialog or message. answer_layout_prompt allows for this by checking
    // afterwards whether a save is pending.
    if (busy().blocks_waveform_write()) return;
    recording_->save_dialog(capture_->waveform(), model_->selected_device());
}

// Opens the dialog without asking about a changed pin layout; request_recording_load is the entry
// that asks first. Cancelling changes nothing, while a refused request is shown in the status line
// and its reason logged.
void MainApp::load_recording_dialog() {
    const auto path = recording_->load_dialog();
    if (!path) return;
    if (auto refusal = request_waveform_load(*path, recording::WaveformLoadTarget::MainWaveform)) {
        services_->set_status_text("Waveform load failed");
        services_->log(LogLevel::Error, std::move(*refusal));
    }
}

void MainApp::export_waveform_dialog(bool vcd) { recording_->export_dialog(capture_->waveform(), model_->selected_device(), vcd); }

void MainApp::topjtag_import_dialog() {
    // Tested before the dialog opens, so the user is not asked for a file that could not be
    // imported.
    if (!packages_->installed(FeaturePackageId::TopjtagImport) || busy().any()) return;
    const auto path = platform::show_open_dialog({"TopJTAG Probe project", {"topprobe", "TOPPROBE"}});
    if (!path) return;
    // The import reports its outcome in the status line and the log.
    (void)workspace().import_topjtag_project(*path);
}

void MainApp::request_recording_load() {
    if (busy().any()) return;
    // A changed layout defers the dialog: the prompt's answer arrives in answer_layout_prompt,
    // which opens it or queues it behind a save.
    if (replay_model_changed())
        window_->set_layout_prompt(LayoutPrompt::OpeningRecording);
    else
        load_recording_dialog();
}

// Serves two situations, told apart by the pending prompt: opening another recording and closing
// the window. Not saving goes straight on to that step, saving puts it off until the file is
// written, and cancelling drops it.
void MainApp::answer_layout_prompt(LayoutPromptChoice choice) {
    // Remembered before the prompt is reset below, since the switch still needs to know what was
    // waiting. Without an answer the prompt stays open.
    const LayoutPrompt pending = window_->layout_prompt();
    if (choice == LayoutPromptChoice::None || pending == LayoutPrompt::None) return;
    window_->set_layout_prompt(LayoutPrompt::None);
    switch (choice) {
        case LayoutPromptChoice::DontSave:
            if (pending == LayoutPrompt::OpeningRecording) {
                load_recording_dialog();
            } else {
                window_->request_close();
            }
            return;
        case LayoutPromptChoice::Save:
            // Set before the save starts, so that the action is in place whenever poll_save
            // reports the end. If the save is blocked or the dialog cancelled, no save is pending
            // and the action is withdrawn below; otherwise a later, unrelated save would close the
            // window or open a dialog.
            recording_->set_after_save_action(pending == LayoutPrompt::Closing ? AfterSaveAction::CloseWindow
                                                                               : AfterSaveAction::OpenRecording);
            save_recording_dialog();
            // Only a save that is under way may carry the close or load out when it ends.
            if (!recording_->save_pending()) recording_->set_after_save_action(AfterSaveAction::Nothing);
            return;
        case LayoutPromptChoice::Cancel:
        case LayoutPromptChoice::None: return;
    }
}

// No answer leaves the prompt open. Cancel and clear both close it, and only the latter touches
// the history.
void MainApp::answer_clear_waveform_prompt(ClearPromptChoice choice) {
    switch (choice) {
        case ClearPromptChoice::None: return;
        case ClearPromptChoice::Cancel: window_->set_clear_waveform_prompt_open(false); return;
        case ClearPromptChoice::ClearAll:
            window_->set_clear_waveform_prompt_open(false);
            clear_waveform_history(*this);
            return;
    }
}

// Hands over the main waveform and, if there is one, the package run, whichever is the target, and
// leaves the choice and any refusal to the report controller.
Result<std::filesystem::path, std::string> MainApp::request_waveform_screenshot_report(const std::filesystem::path& output,
                                                                                      bool cpu_package) {
    ScreenshotSubject subject;
    subject.target = cpu_package ? agent::WaveformTarget::CpuPackage : agent::WaveformTarget::MainWaveform;
    subject.main_waveform = &capture_->waveform();
    subject.cpu_package_installed = packages_->installed(FeaturePackageId::CpuBoundaryIo);
    // Without a package run these two fields keep their defaults.
    if (const auto& run = cpu_->state().cpu_package_run) {
        subject.cpu_package_waveform = &run->waveform;
        subject.cpu_package_path = run->path;
    }
    auto requested = waveform_report_->request(output, subject);
    // The tab with the wanted waveform is brought forward only for an accepted request; a refused
    // one leaves the user where they were.
    if (requested) window_->show_tab(cpu_package ? CentralTab::Cpu : CentralTab::Waveform);
    return requested;
}

// Gathers the current state for one report. The device, adapter and chain pointers lead into live
// application state, so the result is meant for immediate use, as in run_report, and must not be
// kept across changes to that state.
ReportSources MainApp::report_sources() const {
    const MainApp& app = *this;
    const CaptureState& capture = app.capture().state();
    const AdaptersState& adapters = app.adapters().state();
    const BusyOperations busy = app.busy();
    // An empty device list gives a null device, because there is no selection to point at. The
    // actual clock rate is passed on only with a connected adapter, so a rate left from an earlier
    // connection is not reported as current.
    return {.history = capture.waveform.history(),
            .waveform_source = capture.waveform.source(),
            .scan_running = busy.capture_running,
            .tck_hz = capture.settings.tck_hz,
            .counters = capture.capture_counters,
            .acquisition = capture.acquisition,
            .devices = app.model().devices(),
            .device = app.model().devices().empty() ? nullptr : &app.model().selected_device(),
            .adapters = adapters.adapters,
            .selected_adapter_index = adapters.selected_adapter,
            .connected_adapter = adapters.connected_adapter ? &*adapters.connected_adapter : nullptr,
            .actual_tck_hz = adapters.connected_adapter ? adapters.actual_tck_hz : std::nullopt,
            .chain = adapters.chain_report ? &*adapters.chain_report : nullptr,
            .terminal = diagnostics_terminal(app),
            .status_text = app.services().status_text(),
            .log = app.services().activity().activity_log.entries,
            .cpu_busy = busy.cpu_operation_running,
            .chinese = app.chinese()};
}

void MainApp::run_report(ReportRequest report) {
    // A report that yields no validation leaves the displayed one in place.
    if (auto validation = reports_->run(report, report_sources())) capture_->set_waveform_validation(std::move(validation));
}

}  // namespace qv::app
