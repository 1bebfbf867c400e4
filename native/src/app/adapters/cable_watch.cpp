// The USB cable watch: notices a connected cable that was pulled out.
#include "app/main_app.h"

#include <thread>

namespace qv::app {

AdapterIdentity adapter_identity(const backends::AdapterDescriptor& adapter) {
    return AdapterIdentity{adapter.name,
                           adapter.serial_number,
                           adapter.vid,
                           adapter.pid,
                           adapter.bus,
                           adapter.port,
                           adapter.kind};
}

void MainApp::watch_usb_cable() {
    CableWatch& watch = adapters.cable_watch;
    std::optional<AdapterIdentity> current;
    if (adapters.connected_adapter) current = adapter_identity(*adapters.connected_adapter);
    if (current != watch.identity) {
        watch.identity = current;
        watch.probe.reset();
        watch.absent_count = 0;
        watch.next_probe_at.reset();
    }
    if (busy_operations_mask(*this).chain_scan_running) {
        watch.probe.reset();
        watch.absent_count = 0;
        return;
    }
    if (!adapters.connected_adapter) return;

    if (watch.probe) {
        auto answer = watch.probe->try_recv();
        if (answer.empty()) return;
        watch.probe.reset();
        if (answer.has_value() && *answer == backends::AdapterPresence::Absent) {
            watch.absent_count = watch.absent_count == 255 ? 255 : watch.absent_count + 1;
            if (watch.absent_count >= 2) {
                handle_cable_removed();
                return;
            }
        } else {
            watch.absent_count = 0;
        }
    }
    const auto now = std::chrono::steady_clock::now();
    if (watch.next_probe_at && now < *watch.next_probe_at) return;
    auto [tx, rx] = platform::make_bounded_channel<backends::AdapterPresence>(1);
    watch.probe = std::move(rx);
    watch.next_probe_at = now + std::chrono::seconds(1);
    const PresenceProbe probe = adapters.presence_probe ? adapters.presence_probe : PresenceProbe(backends::adapter_presence_job);
    std::thread(probe, *adapters.connected_adapter, std::move(tx)).detach();
}

void MainApp::handle_cable_removed() {
    const std::string removed = backends::CaptureStopError(backends::CaptureStopErrorKind::CableRemoved).message();
    adapters.chain_result = removed;
    if (capture.scan_session) record_stop_status(capture.stop_status, removed);
    stop_scan(removed, removed);
    close_adapter_connection();
    window.status_text = tr(removed);
    log(LogLevel::Error, removed);
}

}  // namespace qv::app