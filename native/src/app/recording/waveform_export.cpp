// The main waveform written out as VCD or CSV in one go.
#include "app/recording/recording_controller.h"

#include "formats/csv/csv_writer.h"
#include "formats/vcd/vcd_writer.h"

namespace qv::app {

Result<std::uint64_t, std::string> RecordingController::export_waveform(capture::Waveform& waveform, const model::JtagDevice& device,
                                                                         bool vcd, const std::filesystem::path& path,
                                                                         platform::ExistingTarget existing) {
    auto samples = waveform.history().collect_complete();
    if (!samples) return err(std::move(samples.error()));
    auto written = vcd ? formats::vcd::write_vcd_file(path, device, *samples, existing)
                       : formats::csv::write_csv_file(path, device, *samples, existing);
    if (!written) return err(written.error().message());
    const std::uint64_t count = samples->size();
    services_.log(LogLevel::Success, "Exported " + std::to_string(count) + " waveform samples as " + (vcd ? "VCD" : "CSV") + " to " +
                                         path.string() + ".");
    return count;
}

}  // namespace qv::app
