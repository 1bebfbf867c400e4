/*
 * Works out how to turn a libsigrok CSV time column into femtoseconds and which names its channels
 * carry. A column heading that names a unit settles the scale alone; otherwise the sample rate is
 * taken from the comment lines and either selects a unit or becomes the divisor for sample counts.
 * Channel names fall back to the comments only when the header repeats the bare kind label.
 */
#include "convert/sigrok_csv_layout.h"

#include "base/unicode_text.h"
#include "convert/conversion_rules.h"

#include <algorithm>

namespace qv::convert {
namespace {

constexpr std::string_view kLogicLabel = "logic";

// The text after "<key>" in the first comment that starts with it (after the ';' and spaces).
std::optional<std::string_view> comment_value(std::span<const std::string_view> comments, std::string_view key) {
    for (std::string_view comment : comments) {
        // Each comment must hold at least its ';', since removing a character from an empty view
        // is undefined.
        comment.remove_prefix(1);
        comment = base::trim_unicode_space(comment);
        if (comment.starts_with(key)) return comment.substr(key.size());
    }
    return std::nullopt;
}

// "1 MHz", "200 kHz": the rate in whole hertz.
Converted<u128> sample_rate_hz(std::span<const std::string_view> comments) {
    constexpr std::string_view kNoRate = "CSV times are counted in samples, but the file gives no sample rate";
    const auto value = comment_value(comments, "Samplerate: ");
    if (!value) return fail(std::string(kNoRate));
    const auto space = value->find(' ');
    if (space == std::string_view::npos) return fail(std::string(kNoRate));
    const std::string_view unit = value->substr(space + 1);
    u128 hz_per_unit = 0;
    if (unit == "Hz") hz_per_unit = 1;
    if (unit == "kHz") hz_per_unit = power_of_ten(3);
    if (unit == "MHz") hz_per_unit = power_of_ten(6);
    if (unit == "GHz") hz_per_unit = power_of_ten(9);
    if (unit == "THz") hz_per_unit = power_of_ten(12);
    if (hz_per_unit == 0) return fail(std::string(kNoRate));
    // The timestamp parser is reused with hertz per unit in place of femtoseconds per unit, so
    // "200 kHz" is 200 * 1000 = 200000.
    auto rate = parse_decimal_timestamp_fs(value->substr(0, space), hz_per_unit);
    // A rate of zero is refused because the rate can become the divisor of the time scale.
    if (!rate || *rate == 0) return fail(std::string(kNoRate));
    return rate;
}

// Units libsigrok names in the time column's header.
std::optional<u128> named_unit_fs(std::string_view name) {
    if (name == "seconds") return power_of_ten(15);
    if (name == "milliseconds") return power_of_ten(12);
    if (name == "microseconds") return power_of_ten(9);
    if (name == "nanoseconds") return power_of_ten(6);
    if (name == "picoseconds") return power_of_ten(3);
    if (name == "femtoseconds") return u128{1};
    return std::nullopt;
}

// The unit libsigrok picks for a rate when the header does not name it: the largest whose one
// unit a sample period reaches; at one sample a second or slower, it counts samples.
std::optional<u128> unit_for_rate_fs(u128 rate_hz) {
    // The comparisons are strict, so a period of exactly one unit keeps that unit: 1000000 Hz
    // gives microseconds (10^9 fs), 1000001 Hz gives nanoseconds.
    if (rate_hz > power_of_ten(9)) return power_of_ten(3);
    if (rate_hz > power_of_ten(6)) return power_of_ten(6);
    if (rate_hz > power_of_ten(3)) return power_of_ten(9);
    if (rate_hz > 1) return power_of_ten(12);
    return std::nullopt;
}

}  // namespace

std::optional<Converted<CsvTimeScale>> sigrok_time_scale(std::string_view name, std::span<const std::string_view> comments) {
    if (const auto unit = named_unit_fs(name)) return Converted<CsvTimeScale>(CsvTimeScale{*unit, 1});
    // The empty result means the column is not libsigrok's; an error inside a result means it is,
    // but its times cannot be scaled.
    if (name != "samples" && name != "Time") return std::nullopt;
    auto rate = sample_rate_hz(comments);
    if (!rate) return Converted<CsvTimeScale>(base::err(std::move(rate.error())));
    const auto unit = name == "Time" ? unit_for_rate_fs(*rate) : std::nullopt;
    if (unit) return Converted<CsvTimeScale>(CsvTimeScale{*unit, 1});
    // The value counts samples here. Keeping the rate as a divisor avoids rounding the period: at
    // 3 Hz, sample 3 is 3 * 10^15 / 3 = 10^15 fs exactly, though one period is not a whole number.
    return Converted<CsvTimeScale>(CsvTimeScale{power_of_ten(15), *rate});
}

bool sigrok_header_without_time(std::string_view first_name, std::span<const std::string_view> comments) {
    // The label alone is not enough, as a table from elsewhere may have a column called "logic";
    // at least one comment line is required too.
    return !comments.empty() && first_name == kLogicLabel;
}

std::vector<std::string> sigrok_channel_names(std::vector<std::string> header_names, std::span<const std::string_view> comments) {
    const bool kinds_only = !header_names.empty() &&
                            std::all_of(header_names.begin(), header_names.end(), [](const auto& n) { return n == kLogicLabel; });
    if (!kinds_only) return header_names;
    // "Channels (3/13): D0, D1, D2"
    const auto value = comment_value(comments, "Channels (");
    if (!value) return header_names;
    const auto list = value->find("): ");
    if (list == std::string_view::npos) return header_names;
    std::vector<std::string> names;
    std::string_view rest = value->substr(list + 3);
    for (;;) {
        const auto comma = rest.find(", ");
        // Without a further comma the count is npos and the whole rest is taken, so the last name
        // is added before the loop ends.
        names.emplace_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 2);
    }
    // A list of another length cannot be matched to the columns by position, so the header's names
    // stay.
    return names.size() == header_names.size() ? names : header_names;
}

}  // namespace qv::convert
