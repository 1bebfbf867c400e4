#pragma once
// VCD export of a waveform: one one-bit wire per export column, times in microseconds from
// the first sample, a value line only where a column changes.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "formats/export_columns.h"
#include "formats/save_error.h"
#include "model/history_sample.h"
#include "model/jtag_device.h"
#include "platform/atomic_file.h"

namespace qv::formats::vcd {

Result<std::string, SaveError> build_vcd_export(const std::vector<ExportColumn>& columns,
                                                const std::vector<model::HistorySample>& samples);

// VCD identifier of column k: base-94 digits, least significant first, from '!'.
std::string vcd_identifier(std::size_t column);
std::string vcd_variable_name(const std::string& label, std::size_t column);

// Builds the file and replaces `path` with it (write, then rename); with ExistingTarget::Keep
// an entry already at `path` is left alone and the write fails with TargetExists.
Status<SaveError> write_vcd_file(const std::filesystem::path& path, const model::JtagDevice& device,
                                 const std::vector<model::HistorySample>& samples,
                                 platform::ExistingTarget existing = platform::ExistingTarget::Replace);

}  // namespace qv::formats::vcd
