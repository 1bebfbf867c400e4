#pragma once
// The Waveform Converter window's texts and choices, decided from its state.

#include "convert/conversion_stream.h"

#include <string>
#include <string_view>
#include <vector>

namespace qv::app::view {

// "qm", "csv" or "vcd": the save dialog's filter and the suggested name's extension.
std::string_view converter_output_extension(convert::ConversionFormat format);

// "{signals} signals / {samples} samples / {start}–{end} fs" with exact times.
std::string converter_source_summary(const convert::ConversionSummary& source, bool chinese);

// The yellow notes under the summary in the window's language: the source's own, what its VCD
// name filter kept, then what the chosen output loses.
std::vector<std::string> converter_warnings(const convert::ConversionSummary& source, convert::ConversionFormat output,
                                            bool chinese);

inline constexpr std::string_view kConverterMetadataWarning =
    "CSV/VCD carry digital signal names, timestamps and states only. QM device/pin metadata, capture segments, markers, "
    "sample indices and provenance are not exported; retain the original .qm as evidence.";
inline constexpr std::string_view kConverterFilterWarning =
    "Explicit VCD name filter selected {selected} of {total} scalar signals. Unselected signals are not exported; every "
    "timestamp is retained. Filter: {filter}";
inline constexpr std::string_view kConverterVcdWarning =
    "VCD is exported as scalar signals in one scope, with a QM name-map comment for exact re-import. Other VCD viewers may "
    "show escaped/normalized names; vector grouping is not reconstructed.";

}  // namespace qv::app::view
