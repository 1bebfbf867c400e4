// The USB cable watch: notices a connected cable that was pulled out.
#include "app/adapters/adapter_operations.h"
#include "app/adapters/busy_operations.h"
#include "app/capture/capture_operations.h"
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

namespace {

void handle_cable_removed(MainApp& app) {
    const std::string removed = backends::CaptureStopError(backends::CaptureStopErrorKind::CableRemoved).message();
    app.adapters.chain_result = removed;
    if (app.capture.scan_session) record_stop_status(app.capture.stop_status, removed);
    stop_scan(app, removed, removed);
    close_adapter_connection(app);
    app.services().set_status_text(app.tr(removed));
    app.services().log(LogLevel::Error, removed);
}

}  // namespace

void watch_usb_cable(MainApp& app) {
    CableWatch& watch = app.adapters.cable_watch;
    std::optional<AdapterIdentity> current;
    if (app.adapters.connected_adapter) current = adapter_identity(*app.adapters.connected_adapter);
    if (current != watch.identity) {
        watch.identity = current;
        watch.probe.reset();
        watch.absent_count = 0;
        watch.next_probe_at.reset();
    }
    if (busy_operations_mask(app).chain_scan_running) {
        watch.probe.reset();
        watch.absent_count = 0;
        return;
    }
    if (!app.adapters.connected_adapter) return;

    if (watch.probe) {
        auto answer = watch.probe->try_recv();
        if (answer.empty()) return;
        watch.probe.reset();
        if (answer.has_value() && *answer == backends::AdapterPresence::Absent) {
            watch.absent_count = watch.absent_count == 255 ? 255 : watch.absent_count + 1;
            if (watch.absent_count >= 2) {
                handle_cable_removed(app);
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
    const PresenceProbe probe = app.adapters.presence_probe ? app.adapters.presence_probe : PresenceProbe(backends::adapter_presence_job);
    std::thread(probe, *app.adapters.connected_adapter, std::move(tx)).detach();
}

}  // namespace qv::app