#pragma once
// Writes a conversion's stream as a native recording, CSV table or VCD file as the samples
// arrive, keeping femtosecond times and the four states exact. Only the text of the blocks in
// flight is held; a native output's exact times wait in a nameless scratch file beside the
// target until the samples are written.

#include "convert/conversion_stream.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace qv::convert {

// Where the bytes go, in order; false when they could not be taken.
using ConversionOutput = std::function<bool(std::string_view)>;

class ConversionWriter : public ConversionSink {
public:
    // Writes what the format puts after the last sample.
    virtual Converted<base::Unit> finish() = 0;
};

// The writer of `format`. A VCD output counts in `vcd_unit_fs`, or else in the unit the header
// gives (either must divide every time). A native output keeps its exact times in
// `spool_folder`, or in memory when that is empty.
std::unique_ptr<ConversionWriter> make_conversion_writer(ConversionFormat format, ConversionOutput output,
                                                         std::optional<u128> vcd_unit_fs,
                                                         const std::filesystem::path& spool_folder = {});

inline constexpr std::string_view kConverterNote =
    "Exact fs timestamps and four states preserved by Waveform Converter. Main viewer rounds to us; older viewers may "
    "display X as Z.";
inline constexpr std::string_view kOutputUnfinished = "Unable to finish converted file";

}  // namespace qv::convert
