#pragma once
// CSV export of a waveform: a "time_ms" column, then one column per export column with
// 0, 1, Z or X per sample.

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

namespace qv::formats::csv {

std::string build_csv_export(const std::vector<ExportColumn>& columns, const std::vector<model::HistorySample>& samples);

// Writes the file a chunk at a time and replaces `path` with it once whole (write, then rename),
// running `between_chunks` after each chunk; with ExistingTarget::Keep an entry already at `path`
// is left alone and the write fails with TargetExists.
Status<SaveError> write_csv_file(const std::filesystem::path& path, const model::JtagDevice& device,
                                 const std::vector<model::HistorySample>& samples,
                                 platform::ExistingTarget existing = platform::ExistingTarget::Replace,
                                 const std::function<void()>& between_chunks = {});

}  // namespace qv::formats::csv
