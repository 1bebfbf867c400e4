#pragma once
// Reading the sample lines a vendor-tool capture script prints.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "backends/scan_batch.h"

namespace qv::backends::tool_session {

inline constexpr std::string_view kSampleMarker = "QUELLMAR_SAMPLE=";
inline constexpr std::string_view kReadyMarker = "QUELLMAR_READY=";
inline constexpr std::string_view kErrorMarker = "QUELLMAR_ERROR=";

// An unsigned 64-bit decimal, a leading "+" allowed; the error is the reason text
// ("cannot parse integer from empty string", "invalid digit found in string",
// "number too large to fit in target type").
Result<std::uint64_t, std::string> parse_sample_number(std::string_view text);

// The register of a sample line from its hex field: every non-hex character dropped, the last
// digit pair becomes byte 0, then sized to the register with bits above it cleared.
std::vector<std::uint8_t> register_bytes_from_hex(std::string_view field, std::uint32_t dr_length);

// `line` is the whole trimmed line, starting with the sample marker. The error is the report text.
Result<ScanRecord, std::string> parse_sample_line(std::string_view line, std::uint32_t dr_length);

}  // namespace qv::backends::tool_session