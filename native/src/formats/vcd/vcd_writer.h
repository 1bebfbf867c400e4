#pragma once
// VCD export of a waveform: one one-bit wire per export column, times in microseconds from
// the first sample, a value line only where a column changes.

#include <cstddef>
#include <filesystem>
#include <functional>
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

// Writes the file a chunk at a time and replaces `path` with it once whole (write, then rename),
// running `between_chunks` after each chunk; with ExistingTarget::Keep an entry already at `path`
// is left alone and the write fails with TargetExists.
Status<SaveError> write_vcd_file(const std::filesystem::path& path, const model::JtagDevice& device,
                                 const std::vector<model::HistorySample>& samples,
                                 platform::ExistingTarget existing = platform::ExistingTarget::Replace,
                                 const std::function<void()>& between_chunks = {});

}  // namespace qv::formats::vcd
