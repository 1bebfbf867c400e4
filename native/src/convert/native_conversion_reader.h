#pragma once
// Reads a native recording (the compressed form or the legacy plain JSON) into the converter's
// waveform, keeping times exact in femtoseconds and the whole document for a native output.

#include "convert/conversion_error.h"
#include "convert/converted_waveform.h"

#include <string_view>

namespace qv::convert {

Converted<ConvertedWaveform> import_native_for_conversion(std::string_view bytes);

}  // namespace qv::convert
