// Clear-all of the main waveform: every sample, segment, cursor and statistic goes; the device,
// its pins and Buses, the time scale, the row height and the trace switches stay.
#include "app/capture/clear_waveform.h"

#include "app/main_app.h"

#include "waveform/scan_history.h"

namespace qv::app {

void clear_waveform_history(MainApp& app) {
    if (app.capture().state().scan_running) app.capture().stop_scan(app.model().selected_device(), waveform::kStoppedBeforeClearing, waveform::kStoppedBeforeClearing);
    app.capture().empty_history();
    app.services().set_status_text(app.tr(waveform::kHistoryClearedNotice));
    app.services().log(LogLevel::Success, std::string(waveform::kClearedLogLine));
}

}  // namespace qv::app
