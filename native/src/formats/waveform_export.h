#pragma once
// Export of the retained waveform as CSV or VCD text: one column per visible
// signal pin, plus a driver column where the samples carry driver data.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "model/jtag_device.h"
#include "model/history_sample.h"

namespace qv::formats {

enum class ExportFormat { Csv, Vcd };

struct ExportColumn {
    enum class Kind { Level, Driver };
    Kind kind = Kind::Level;
    std::size_t pin = 0;
    std::string label;
};

std::vector<ExportColumn> export_column_list(const std::vector<model::Pin>& pins, const std::vector<model::HistorySample>& samples);

std::string build_csv_export(const std::vector<ExportColumn>& columns, const std::vector<model::HistorySample>& samples);
Result<std::string, std::string> build_vcd_export(const std::vector<ExportColumn>& columns,
                                                  const std::vector<model::HistorySample>& samples);

// VCD identifier of column k: base-94 digits, least significant first, from '!'.
std::string vcd_identifier(std::size_t column);
std::string vcd_variable_name(const std::string& label, std::size_t column);

// Builds the file and replaces `path` with it (via a temporary file in the same
// folder); the error is "Unable to write {path}" or the export's own text.
Status<std::string> export_waveform(ExportFormat format, const std::filesystem::path& path, const model::JtagDevice& device,
                                    const std::vector<model::HistorySample>& samples);

}  // namespace qv::formats