#pragma once
// Writes the converter's output files: a new native recording, CSV table or VCD file, created
// under a temporary name beside the target and moved in only when complete; an existing file is
// never opened for writing or replaced.

#include "convert/conversion_error.h"
#include "convert/conversion_writer.h"
#include "convert/converted_waveform.h"
#include "platform/atomic_file.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace qv::convert {

// The file's bytes in the selected format (the checks on the output path aside).
Converted<std::string> encode_converted_bytes(const ConvertedWaveform& waveform, ConversionFormat format);
// Refuses a path that names anything already (a dangling link included).
Converted<base::Unit> check_new_target(const std::filesystem::path& path);
// Validates, checks the path's extension against `format`, encodes and creates the file.
Converted<base::Unit> encode_converted_waveform(const ConvertedWaveform& waveform, const std::filesystem::path& path,
                                                ConversionFormat format);

// A new output file being written: its format's writer over the temporary, committed by
// `commit` and dropped (the temporary removed) otherwise.
class ConversionTarget {
public:
    // Checks the path (new, its extension that of `format`) and creates the temporary.
    static Converted<ConversionTarget> create(const std::filesystem::path& path, ConversionFormat format,
                                              std::optional<u128> vcd_unit_fs);

    ConversionWriter& writer() { return *writer_; }
    // A writer's failure with the system's reason when the file refused its bytes.
    ConversionError explain(ConversionError error) const;
    // Finishes the format and moves the file in.
    Converted<base::Unit> commit();

private:
    ConversionTarget(std::filesystem::path path, platform::AtomicFile file) : path_(std::move(path)), file_(std::make_unique<platform::AtomicFile>(std::move(file))) {}
    std::filesystem::path path_;
    std::unique_ptr<platform::AtomicFile> file_;  // at a fixed place: the writer writes to it
    std::unique_ptr<ConversionWriter> writer_;
};

}  // namespace qv::convert
