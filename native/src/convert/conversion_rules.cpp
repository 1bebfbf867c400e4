/*
 * Holds the rules that conversion input has to meet: exact times in femtoseconds, the four digital
 * states, known file extensions, signal names and sample order. Text is parsed with integers only,
 * and a value that cannot be held exactly is refused instead of rounded. The matrix check runs the
 * name check once and then the sample check on each sample, handing the previous time along; the
 * first failure ends it. No state is kept between calls.
 */
#include "convert/conversion_rules.h"

#include "base/ascii_text.h"
#include "base/debug_text.h"
#include "base/unicode_text.h"
#include "base/utf8.h"

#include <limits>
#include <unordered_set>

namespace qv::convert {
namespace {

// 10^38 is the largest power of ten below 2^128, so a scale within this range keeps the power
// itself from overflowing.
constexpr int kMaxScaleExponent = 38;

// True for empty text, which lets a number without a fraction pass; the caller tests the whole
// part for emptiness itself.
bool all_digits(std::string_view text) {
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// Joins whole and fraction digits into one integer and keeps the decimal point as a power of ten.
// "1.25e1" with 1000 fs per unit gives digits 125 and scale 1 - 2 = -1, so 125 * 1000 / 10 = 12500
// fs.
Converted<u128> parse_decimal_timestamp_fs(std::string_view raw, u128 fs_per_unit) {
    const std::string_view text = base::trim_unicode_space(raw);
    if (text.empty() || text.front() == '-') return fail("Timestamp must be non-negative");

    std::string_view mantissa = text;
    std::int64_t exponent = 0;
    if (const auto e = text.find_first_of("eE"); e != std::string_view::npos) {
        mantissa = text.substr(0, e);
        auto parsed = parse_signed(text.substr(e + 1), std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max());
        if (!parsed) return base::err(ConversionError("Invalid time exponent").with_cause(parsed.error()));
        exponent = *parsed;
    }

    std::string_view whole = mantissa, fraction;
    if (const auto point = mantissa.find('.'); point != std::string_view::npos) {
        whole = mantissa.substr(0, point);
        fraction = mantissa.substr(point + 1);
        // A point needs digits on both sides: "5." fails here and ".5" at the next check.
        if (fraction.empty() || fraction.find('.') != std::string_view::npos) return fail("Invalid decimal timestamp");
    }
    if (whole.empty() || !all_digits(whole) || !all_digits(fraction)) return fail("Invalid decimal timestamp");

    auto digits = parse_u128(std::string(whole) + std::string(fraction));
    if (!digits) return base::err(ConversionError("Timestamp is too large").with_cause(digits.error()));

    // Trailing zeros count as fraction digits, and the range applies even to a zero mantissa, so
    // "0e39" is refused.
    const std::int64_t scale = exponent - static_cast<std::int64_t>(fraction.size());
    if (scale < -kMaxScaleExponent || scale > kMaxScaleExponent) return fail("Timestamp exponent is out of range");

    u128 product = 0;
    // Multiplying before dividing keeps fractions exact: 0.5 of 1000 fs is 5 * 1000 / 10 = 500,
    // while 5 / 10 first would give 0. A product that overflows is refused even if the quotient
    // would fit.
    if (!multiply_u128(*digits, fs_per_unit, product)) return fail("Timestamp overflow");
    if (scale < 0) {
        const u128 divisor = power_of_ten(static_cast<int>(-scale));
        if (product % divisor != 0) return fail("Sub-femtosecond timestamps are not supported; no rounding was applied");
        return product / divisor;
    }
    u128 result = 0;
    if (!multiply_u128(product, power_of_ten(static_cast<int>(scale)), result)) return fail("Timestamp overflow");
    return result;
}

// Ignores ASCII case but does not trim, so " 1" is refused just as blank text is.
Converted<char> parse_digital_state(std::string_view text) {
    const std::string lower = base::ascii_lower(text);
    if (lower == "0" || lower == "low" || lower == "false") return '0';
    if (lower == "1" || lower == "high" || lower == "true") return '1';
    if (lower == "x" || lower == "unknown") return 'x';
    if (lower == "z") return 'z';
    return fail("Invalid digital state " + base::debug_text(text) + "; expected 0, 1, X or Z (blank is not Z)");
}

Converted<ConversionFormat> conversion_format_from_path(const std::filesystem::path& path) {
    constexpr const char* kChoose = "Choose a .qm, .qmwave, .csv or .vcd file";
    const std::string name = path.filename().string();
    const auto dot = name.rfind('.');
    // A dot in first place starts a hidden name, not an extension, so ".csv" alone is refused.
    if (name.empty() || name == ".." || dot == std::string::npos || dot == 0) return fail(kChoose);
    const std::string_view extension = std::string_view(name).substr(dot + 1);
    if (!base::is_valid_utf8(extension)) return fail(kChoose);
    const std::string lower = base::ascii_lower(extension);
    for (const auto& format : formats::waveform_formats())
        for (const std::string_view known : format.converter_extensions)
            if (lower == known) return format.id;
    return fail(kChoose);
}

Converted<base::Unit> validate_signal_names(const std::vector<std::string>& signals) {
    // The views point into `signals`, which outlives the set and is not changed here, so no name
    // is copied.
    std::unordered_set<std::string_view> seen;
    seen.reserve(signals.size());
    for (const auto& name : signals) {
        if (name.empty() || name.size() > kMaxSignalNameBytes || name.find('\0') != std::string::npos)
            return fail("Invalid or oversized signal name");
        if (!seen.insert(name).second) return fail("Duplicate signal name: " + name);
    }
    return base::ok_unit();
}

// Without a previous time, as for the first sample, any time is accepted; after that an equal time
// fails as well as an earlier one.
Converted<base::Unit> validate_sample(const ConvertedSample& sample, std::size_t signals, std::optional<u128> previous_fs) {
    if (sample.states.size() != signals) return fail("Sample width does not match signal count");
    for (const char state : sample.states)
        if (state != '0' && state != '1' && state != 'x' && state != 'z') return fail("Invalid digital state");
    if (previous_fs && sample.time_fs <= *previous_fs)
        return fail("Timestamps must be strictly increasing; duplicate-time events cannot be represented without ambiguity");
    return base::ok_unit();
}

Converted<base::Unit> validate_conversion_matrix(const ConvertedWaveform& waveform) {
    const std::size_t signals = waveform.signals.size();
    const std::size_t samples = waveform.samples.size();
    // Count limits come first, so an oversized list is refused before its names are hashed.
    if (signals < 1 || signals > kMaxSignals) return fail("Expected 1..20,000 signals");
    if (samples < 1) return fail("Expected at least 1 sample");
    if (auto names = validate_signal_names(waveform.signals); !names) return names;
    std::optional<u128> previous_fs;
    for (const auto& sample : waveform.samples) {
        if (auto checked = validate_sample(sample, signals, previous_fs); !checked) return checked;
        previous_fs = sample.time_fs;
    }
    return base::ok_unit();
}

// Adds the note once, at the first time that is not a whole microsecond, such as 1.5 µs. Earlier
// warnings are not looked at, so a second call on the same waveform would add it again.
void converter_precision_note(ConvertedWaveform& waveform) {
    for (const auto& sample : waveform.samples) {
        if (sample.time_fs % kFsPerMicrosecond != 0) {
            waveform.warnings.emplace_back(kPrecisionNote);
            return;
        }
    }
}

}  // namespace qv::convert
