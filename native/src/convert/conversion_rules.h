#pragma once
// The rules every reader and the writer share: exact decimal times, state texts, the format a
// file name asks for, the final validation and the precision note.

#include "convert/conversion_error.h"
#include "convert/converted_waveform.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::convert {

// `text` is a decimal time (optional fraction and exponent) in a unit of `fs_per_unit`
// femtoseconds; the result is exact or an error, never rounded.
Converted<u128> parse_decimal_timestamp_fs(std::string_view text, u128 fs_per_unit);
// "0", "1", "x", "z" and their words, any letter case, untrimmed.
Converted<char> parse_digital_state(std::string_view text);
Converted<ConversionFormat> conversion_format_from_path(const std::filesystem::path& path);
// The first limit the signal names break: an empty, oversized or NUL-holding name, or a name
// given twice.
Converted<base::Unit> validate_signal_names(const std::vector<std::string>& signals);
// The first limit one sample breaks: its width against the signal count, its states, or a time
// not after the sample before it (`previous_fs`, none for the first sample).
Converted<base::Unit> validate_sample(const ConvertedSample& sample, std::size_t signals, std::optional<u128> previous_fs);
// The first limit the finished waveform breaks.
Converted<base::Unit> validate_conversion_matrix(const ConvertedWaveform& waveform);
// Warns once when a time is not a whole microsecond.
void converter_precision_note(ConvertedWaveform& waveform);

inline constexpr std::string_view kPrecisionNote =
    "The converter preserves X/Z and exact femtosecond timestamps. The main QM viewer uses whole microseconds; do not "
    "use that viewer to validate sub-microsecond timing.";

}  // namespace qv::convert
