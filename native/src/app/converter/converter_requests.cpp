// The frame's steps around the Waveform Converter window: take the job's message first, then
// carry out what was clicked, the native dialogs in front of the jobs.
#include "app/converter/converter_controller.h"

#include "app/view/converter_window.h"
#include "platform/open_dialog.h"
#include "platform/save_dialog.h"

#include <utility>

namespace qv::app {

// While the window is closed or the package is not installed, the job's message is not taken: it
// waits in the channel, and job_running() stays true until the window is drawn again.
bool ConverterController::begin_frame() {
    if (!packages_.installed(FeaturePackageId::WaveformConverter) || !window_open) return false;
    poll_job();
    if (!format) format = convert::ConversionFormat::NativeRecording;
    return true;
}

void ConverterController::run_requests(const ConverterRequests& requests) {
    if (requests.choose_source && !job_running()) {
        std::vector<std::string> extensions;
        for (const auto& format : formats::waveform_formats())
            extensions.insert(extensions.end(), format.converter_extensions.begin(), format.converter_extensions.end());
        if (const auto path = platform::show_open_dialog({"Digital waveforms", std::move(extensions)})) start_read(*path);
    }
    // The job is tested again because the open dialog above may just have started a read; a
    // conversion asked for in the same frame is then skipped. A cancelled dialog gives no path and
    // starts nothing.
    if (requests.convert && !job_running() && source()) {
        const std::string extension(view::converter_output_extension(format.value_or(convert::ConversionFormat::NativeRecording)));
        if (const auto path = platform::show_save_dialog({extension, extension, std::nullopt, "converted." + extension, true}))
            start_write(*path);
    }
    // Requests are merged with those still waiting, so a frame without a click does not cancel an
    // export that take_legacy_exports has not yet collected.
    legacy_exports_.csv = legacy_exports_.csv || requests.legacy_csv;
    legacy_exports_.vcd = legacy_exports_.vcd || requests.legacy_vcd;
}

LegacyExports ConverterController::take_legacy_exports() { return std::exchange(legacy_exports_, {}); }

}  // namespace qv::app
