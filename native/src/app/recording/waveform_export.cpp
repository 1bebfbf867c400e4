// The main waveform written out as VCD or CSV in one go.
#include "app/main_app.h"
#include "platform/atomic_file.h"

#include "app/capture/capture_operations.h"
#include "formats/csv/csv_writer.h"
#include "formats/vcd/vcd_writer.h"

namespace qv::app {

Result<std::uint64_t, std::string> export_waveform_file(MainApp& app, bool vcd, const std::filesystem::path& path,
                                                                 platform::ExistingTarget existing) {
    auto samples = app.capture().waveform().history().collect_complete();
    if (!samples) return err(std::move(samples.error()));
    const model::JtagDevice& device = selected_device(app);
    auto written = vcd ? formats::vcd::write_vcd_file(path, device, *samples, existing)
                       : formats::csv::write_csv_file(path, device, *samples, existing);
    if (!written) return err(written.error().message());
    const std::uint64_t count = samples->size();
    app.services().log(LogLevel::Success, "Exported " + std::to_string(count) + " waveform samples as " + (vcd ? "VCD" : "CSV") + " to " +
                               path.string() + ".");
    return count;
}

}  // namespace qv::app
