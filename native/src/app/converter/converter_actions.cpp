/*
 * Handles the converter window's frame in two halves: begin_converter_frame collects the job's
 * news and says whether the window is shown, and run_converter_requests then acts on what was
 * asked for, opening the file dialogs and starting jobs.
 */
#include "app/converter/converter_actions.h"

#include "app/main_app.h"
#include "app/view/converter_window.h"
#include "platform/open_dialog.h"
#include "platform/save_dialog.h"

namespace qv::app {

bool begin_converter_frame(MainApp& app) {
    ConverterController& converter = app.converter();
    if (!app.packages.installed(FeaturePackageId::WaveformConverter) || !converter.window_open) return false;
    // Behind the early return, so this function does not poll the job while the window is closed.
    converter.poll_job();
    if (!converter.format) converter.format = convert::ConversionFormat::Native;
    return true;
}

void run_converter_requests(MainApp& app, const ConverterRequests& requests) {
    ConverterController& converter = app.converter();
    if (requests.choose_source && !converter.job_running()) {
        if (const auto path = platform::show_open_dialog({"Digital waveforms", {"qm", "qmwave", "csv", "vcd"}})) converter.start_read(*path);
    }
    // Asks about a running job again, since the read started above may be one.
    if (requests.convert && !converter.job_running() && converter.source()) {
        // An extension of "vcd" suggests the name "converted.vcd"; an unset format counts as
        // Native.
        const std::string extension(view::converter_output_extension(converter.format.value_or(convert::ConversionFormat::Native)));
        if (const auto path = platform::show_save_dialog({extension, extension, std::nullopt, "converted." + extension}))
            converter.start_write(*path);
    }
    // The current-view export reports its own outcome in the log; the status line stays.
    if (requests.legacy_csv) app.export_waveform_dialog(false);
    // The argument picks the format: true for VCD, false for CSV.
    if (requests.legacy_vcd) app.export_waveform_dialog(true);
}

}  // namespace qv::app
