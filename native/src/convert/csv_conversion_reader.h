#pragma once
// The converter's strict CSV reader: the first column holds exact decimal times in the unit its
// header names (never guessed), every other column one digital signal. Quoting errors are
// refused and every row must be as wide as the header. The tables libsigrok writes (PulseView,
// sigrok-cli) are read too: their comment lines before the header give the sample rate and the
// channel names where the header does not.

#include "convert/conversion_error.h"
#include "convert/converted_waveform.h"

#include <string_view>

namespace qv::convert {

Converted<ConvertedWaveform> import_csv_for_conversion(std::string_view text);

}  // namespace qv::convert
