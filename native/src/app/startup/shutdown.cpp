// MainApp::on_exit and the clear colour.
#include "app/main_app.h"

#include "platform/zero_fill.h"

namespace qv::app {

void MainApp::on_exit() {
    // The CPU package page's texts are overwritten before the state is dropped.
    platform::zero_fill(cpu.cpu_status);
    platform::zero_fill(cpu.cpu_waveform_filter);
    platform::zero_fill(cpu.cpu_waveform_status);
    // Worker threads (Agent Bridge, scan worker, terminal workflow and reader, recording save
    // and load) are stopped and joined here in that order by the subsystems that start them.
    stop_agent_bridge();
    close_terminal_on_exit();
    stop_capture_workers();
    pins_->on_exit();
    reports_->on_exit();
}

void MainApp::stop_capture_workers() {
    if (capture.scan_session) {
        // The session's queued scans go with it; the live pin states and retained buffers follow.
        backends::ScanSession session = std::move(*capture.scan_session);
        capture.scan_session.reset();
        backends::ScanSessionStop stopped = session.stop();
        for (auto& record : stopped.leftover) platform::zero_fill(record.dr_bytes);
        adapters.take_back(std::move(stopped.link));
    }
    capture.scan_running = false;
    adapters.idcode_check_job.reset();
    // The controllers join their threads when they go.
    recording_files.recording_save = std::make_unique<recording::RecordingSaveController>();
    recording_files.recording_load = std::make_unique<recording::WaveformLoadController>();
    adapters.link.reset();
}

std::array<float, 4> MainApp::clear_color() {
    constexpr float grey = 20.0f / 255.0f;
    return {grey, grey, grey, 1.0f};
}

}  // namespace qv::app