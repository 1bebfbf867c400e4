#pragma once
// Reads a native recording (the compressed form or the legacy plain JSON) into the converter's
// waveform, keeping times exact in femtoseconds and the format's members for a native output.
// The text is read as it is inflated, never whole: the signal count refuses as the elements
// arrive, and members the format does not define are skipped unread.

#include "convert/conversion_error.h"
#include "convert/converted_waveform.h"

#include <string_view>

namespace qv::convert {

Converted<ConvertedWaveform> import_native_for_conversion(std::string_view bytes);

}  // namespace qv::convert
