// Clear-all of the main waveform: every sample, segment, cursor and statistic goes; the device,
// its pins and Buses, the time scale, the row height and the trace switches stay.
#include "app/main_app.h"
#include "app/waveform/empty_capture.h"

#include "waveform/scan_history.h"

namespace qv::app {

void MainApp::clear_waveform_history() {
    if (capture.scan_running) stop_scan(waveform::kStoppedBeforeClearing, waveform::kStoppedBeforeClearing);
    empty_capture_history(capture);
    window.status_text = tr(waveform::kHistoryClearedNotice);
    log(LogLevel::Success, std::string(waveform::kClearedLogLine));
}

}  // namespace qv::app
