// Load Workspace: read and check the whole file first, so that a refused file changes nothing
// (a running capture keeps running); then stop the capture and install devices, Buses, capture
// settings and preferences in one go.
#include "app/model/model_controller.h"
#include "app/workspace/workspace_controller.h"

#include "app/pins/pins_controller.h"
#include "app/terminal/terminal_controller.h"
#include "app/workspace/workspace_preparation.h"
#include "capture/waveform.h"
#include "formats/workspace/workspace_reader.h"
#include "i18n/translate.h"
#include "platform/text_files.h"
#include "terminal/terminal_screen.h"
#include "waveform/time_scale.h"

#include <algorithm>
#include <cmath>

namespace qv::app {
namespace {

constexpr std::string_view kStoppedBeforeLoading = "Boundary scan stopped before loading workspace.";

capture::HistoryStorageMode running_mode(formats::workspace::HistoryStorageMode mode) {
    using formats::workspace::HistoryStorageMode;
    switch (mode) {
        case HistoryStorageMode::AutoDisk: return capture::HistoryStorageMode::AutoDisk;
        case HistoryStorageMode::DiskAlways: return capture::HistoryStorageMode::DiskAlways;
        case HistoryStorageMode::MemoryOnly: return capture::HistoryStorageMode::MemoryOnly;
    }
    return capture::HistoryStorageMode::AutoDisk;
}

// A stored time per division that is not positive and finite gives way to its ladder step's.
double usable_micros_per_div(const formats::workspace::WaveformPreferences& prefs) {
    if (std::isfinite(prefs.micros_per_div) && prefs.micros_per_div > 0.0) return prefs.micros_per_div;
    const std::size_t step = std::min<std::uint64_t>(prefs.scale_index, waveform::TIME_DIV_LADDER_US.size() - 1);
    return waveform::TIME_DIV_LADDER_US[step];
}

}  // namespace

Result<PreparedWorkspace, WorkspaceError> read_workspace_for_loading(const std::filesystem::path& path) {
    auto text = platform::read_text_file_limited(path);
    if (!text) return err(WorkspaceError(WorkspaceErrorKind::ReadFailed, path.string(), text.error()));
    auto decoded = formats::workspace::read_workspace(text.value());
    if (!decoded) return err(WorkspaceError(WorkspaceErrorKind::InvalidWorkspace, {}, decoded.error()));
    return prepare_workspace(std::move(decoded.value()));
}

void WorkspaceController::apply_waveform_preferences(const formats::workspace::WaveformPreferences& prefs) {
    capture::WaveformHistory& store = roads_.main_waveform().history();
    capture::WaveformViewState& view = roads_.main_waveform().view();
    const double micros_per_div = usable_micros_per_div(prefs);
    const waveform::TimeScaleFields fields{view, store.last_time_us()};
    waveform::set_micros_per_div(fields, micros_per_div);
    view.time_scale_unit = waveform::time_scale_unit_for(view.micros_per_div);
    // The store was just emptied, so the newest sample is at 0 and so is the start.
    view.view_start_us = 0.0;
    CaptureSettings settings = roads_.capture_settings();
    settings.follow_tail = prefs.follow_tail;
    roads_.set_capture_settings(settings);
    view.follow_tail = prefs.follow_tail;
    view.show_input_trace = prefs.show_input_trace;
    view.show_output_trace = prefs.show_output_trace;
    store.keep_previous_scans(prefs.preserve_previous_scans);
    store.apply_storage_settings(running_mode(prefs.history_storage_mode), prefs.ram_buffer_mib, prefs.storage_limit_gib);
}

void WorkspaceController::apply_terminal_preferences(const formats::workspace::TerminalPreferences& prefs, bool current_schema) {
    formats::workspace::TerminalPreferences applied = prefs;
    applied.baud_rate = std::max<std::uint32_t>(prefs.baud_rate, 300);
    // Earlier files wrote an empty macro text when they had none to save.
    if (!current_schema && prefs.macro_text.empty()) applied.macro_text = terminal_.form().macro_text;
    terminal_.apply_preferences(applied);
}

void WorkspaceController::install_workspace(PreparedWorkspace prepared) {
    if (roads_.scan_active()) roads_.stop_scan(kStoppedBeforeLoading);
    // The loaded terminal settings (baud rate, macro) must not meet a port or macro of the old set-up.
    if (terminal_.disconnect_if_connected()) {
        services_.log(LogLevel::Warning, "Terminal disconnected before loading workspace settings.");
    }

    formats::workspace::WorkspaceFile& file = prepared.file;
    for (model::JtagDevice& device : file.devices) device.sample_needs_review = device.sample_instruction.has_value();
    model_.devices() = std::move(file.devices);
    model_.set_selected_index(static_cast<std::size_t>(file.selected_device));
    pins_.replace_buses(std::move(file.bus_groups));
    roads_.reset_scan_status();

    CaptureSettings settings = roads_.capture_settings();
    if (file.tck_hz != 0) settings.tck_hz = std::clamp<std::uint32_t>(file.tck_hz, 1'000'000, 24'000'000);
    settings.sample_interval_us = std::clamp<std::uint64_t>(file.sample_interval_us, 10, 60'000'000);
    if (file.scan_batch_size != 0) settings.scan_batch_size = std::min<std::uint64_t>(file.scan_batch_size, 256);
    settings.bsdl_folder = file.bsdl_folder;
    if (file.scan_buffer_capacity != 0) {
        settings.scan_buffer_capacity = std::clamp<std::uint64_t>(file.scan_buffer_capacity, 1024, 1'000'000);
    }
    roads_.set_capture_settings(settings);

    roads_.empty_capture();
    apply_waveform_preferences(file.waveform);
    apply_terminal_preferences(file.terminal, prepared.current_schema);
    roads_.main_waveform().set_source("empty");
    roads_.show_tab(CentralTab::Device);
}

void WorkspaceController::report_read_failure(const WorkspaceError& error, std::string_view status) {
    services_.log(LogLevel::Error, error.message());
    // The log badge alone is easy to miss: the status line says it too, with the reason.
    services_.set_status_text(i18n::translate_fill(services_.chinese(), status, {{"reason", failure_reason(error)}}));
}

Status<WorkspaceError> WorkspaceController::load_workspace_from(const std::filesystem::path& path) {
    auto prepared = read_workspace_for_loading(path);
    if (!prepared) {
        report_read_failure(prepared.error(), "Workspace not loaded: {reason}");
        return err(std::move(prepared.error()));
    }
    const auto dropped_buses = prepared.value().dropped_buses;
    install_workspace(std::move(prepared.value()));
    // Saved Buses that no longer fit the loaded devices are not kept; the next save leaves them out.
    if (dropped_buses) services_.log(LogLevel::Warning, *dropped_buses);
    // The status line says so too: it may still hold an earlier refusal.
    constexpr std::string_view loaded = "Loaded workspace {path} with {count} device(s).";
    const std::size_t count = model_.devices().size();
    services_.log(LogLevel::Success, i18n::translate_fill(false, loaded, {{"path", path.string()}, {"count", count}}));
    services_.set_status_text(i18n::translate_fill(services_.chinese(), loaded, {{"path", path.string()}, {"count", count}}));
    return ok_unit();
}

}  // namespace qv::app
