// The main waveform written out as VCD or CSV in one go.
#include "app/main_app.h"

#include "formats/csv/csv_writer.h"
#include "formats/vcd/vcd_writer.h"

namespace qv::app {

Result<std::uint64_t, std::string> MainApp::export_waveform_file(bool vcd, const std::filesystem::path& path,
                                                                 platform::ExistingTarget existing) {
    auto samples = capture.waveform.history().collect_complete();
    if (!samples) return err(std::move(samples.error()));
    const model::JtagDevice& device = selected_device();
    auto written = vcd ? formats::vcd::write_vcd_file(path, device, *samples, existing)
                       : formats::csv::write_csv_file(path, device, *samples, existing);
    if (!written) return err(written.error().message());
    const std::uint64_t count = samples->size();
    log(LogLevel::Success, "Exported " + std::to_string(count) + " waveform samples as " + (vcd ? "VCD" : "CSV") + " to " +
                               path.string() + ".");
    return count;
}

}  // namespace qv::app
