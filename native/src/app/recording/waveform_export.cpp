// The main waveform written out as VCD or CSV, a chunk at a time.
#include "app/recording/recording_controller.h"

#include "formats/csv/csv_writer.h"
#include "formats/vcd/vcd_writer.h"
#include "platform/modal_wait.h"

namespace qv::app {

Result<std::uint64_t, std::string> RecordingController::export_waveform(capture::Waveform& waveform, const model::JtagDevice& device,
                                                                         bool vcd, const std::filesystem::path& path,
                                                                         platform::ExistingTarget existing) {
    auto samples = waveform.history().collect_complete();
    if (!samples) return err(std::move(samples.error()));
    // Written a chunk at a time on the window thread: between chunks a running capture takes its
    // scans, which would otherwise overflow their buffer while a long export is written. The
    // model is a copy, so nothing the capture does meanwhile changes what is exported.
    const model::JtagDevice exported = device;
    const auto keep_capture_going = [] { platform::run_modal_wait_hook(); };
    auto written = vcd ? formats::vcd::write_vcd_file(path, exported, *samples, existing, keep_capture_going)
                       : formats::csv::write_csv_file(path, exported, *samples, existing, keep_capture_going);
    if (!written) return err(written.error().message());
    const std::uint64_t count = samples->size();
    services_.log(LogLevel::Success, "Exported " + std::to_string(count) + " waveform samples as " + (vcd ? "VCD" : "CSV") + " to " +
                                         path.string() + ".");
    return count;
}

}  // namespace qv::app
