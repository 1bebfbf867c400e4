#pragma once
// The converter's strict VCD reader: exact femtosecond times, one scalar signal per bit, 0/1/X/Z
// kept apart, and a refusal (never a rounding or a guess) for what it cannot hold exactly: real,
// string and event variables, two different changes of one signal at one time, times that do not
// increase, a missing or unusual timescale. Reads back the exact names the converter's own VCD
// writer stores in a comment, and keeps only the signals a name filter asks for.

#include "convert/conversion_error.h"
#include "convert/converted_waveform.h"

#include <optional>
#include <string_view>
#include <vector>

namespace qv::convert {

// Tokens of a text cut at runs of Unicode white space, taken one at a time.
class VcdTokens {
public:
    explicit VcdTokens(std::string_view text);
    std::optional<std::string_view> next();
    // The 1-based line a token taken from this text starts on.
    std::size_t line_of(std::string_view token) const;

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

Converted<ConvertedWaveform> import_vcd_for_conversion(std::string_view text, std::string_view filter);
// The tokens up to the next "$end" (which is consumed).
Converted<std::vector<std::string_view>> read_vcd_directive(VcdTokens& tokens);
// Femtoseconds of one unit: s, ms, us, ns, ps, fs.
Converted<u128> vcd_time_unit_fs(std::string_view unit);

inline constexpr std::string_view kVcdNameMapTag = "QM_NAMES_BASE64";

}  // namespace qv::convert
