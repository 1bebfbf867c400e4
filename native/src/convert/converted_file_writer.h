#pragma once
// Writes the converter's waveform as a new native recording, CSV table or VCD file, keeping
// femtosecond times and the four states exact. The whole output is built before the file is
// made, and an existing file is never opened for writing.

#include "convert/conversion_error.h"
#include "convert/converted_waveform.h"

#include <filesystem>
#include <string>

namespace qv::convert {

// The file's bytes in the selected format (the checks on the output path aside).
Converted<std::string> encode_converted_bytes(const ConvertedWaveform& waveform, ConversionFormat format);
// Refuses a path that names anything already (a dangling link included).
Converted<base::Unit> check_new_target(const std::filesystem::path& path);
// Validates, checks the path's extension against `format`, encodes and creates the file.
Converted<base::Unit> encode_converted_waveform(const ConvertedWaveform& waveform, const std::filesystem::path& path,
                                                ConversionFormat format);

inline constexpr std::string_view kConverterNote =
    "Exact fs timestamps and four states preserved by Waveform Converter. Main viewer rounds to us; older viewers may "
    "display X as Z.";

}  // namespace qv::convert
