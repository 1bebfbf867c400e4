#pragma once
// The converter's view of a VCD: the one VCD reader's samples as the converter's waveform, keeping
// only the signals a name filter asks for and noting what was expanded or set aside.

#include "convert/conversion_error.h"
#include "convert/conversion_stream.h"
#include "convert/converted_waveform.h"
#include "formats/vcd/vcd_stream_reader.h"

#include <string_view>

namespace qv::convert {

// Reads the dump from `source` and hands the kept signals' samples to `sink` as they are read.
Converted<base::Unit> stream_vcd_for_conversion(const formats::vcd::VcdByteSource& source, std::string_view filter,
                                                ConversionSink& sink);

Converted<ConvertedWaveform> import_vcd_for_conversion(std::string_view text, std::string_view filter);

inline constexpr std::string_view kVcdVectorNote =
    "VCD vectors were expanded MSB-to-LSB into named scalar bits; original hierarchy is retained in names, not as bus "
    "metadata.";
// Followed by the real variables' names.
inline constexpr std::string_view kVcdRealVariablesNote = "VCD real variables were not converted: ";

}  // namespace qv::convert
