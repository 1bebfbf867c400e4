/*
 * Formats the capture counters as translated templates filled by name. Only the line about the
 * last receive has two forms, chosen by whether an age is present. The two fractional values, age
 * and rate, go through one helper so that unusable numbers are shown alike.
 */
#include "app/view/capture_quality.h"

#include "base/fixed_decimals.h"

#include "i18n/translate.h"

#include <cmath>

namespace qv::app::view {
namespace {

// NaN, infinities and negatives become 0.0 before formatting, so the panel shows a zero rate and
// never "nan".
std::string one_decimal(double value) {
    if (!std::isfinite(value) || value < 0.0) value = 0.0;
    return base::fixed_decimals(value, 1);
}

}  // namespace

std::vector<std::string> capture_quality_lines(bool chinese, const CaptureQualityInputs& in) {
    std::vector<std::string> lines;
    lines.push_back(i18n::translate_fill(chinese, "Received: {received} raw samples; retained: {retained}",
                                         {{"received", in.scans_received}, {"retained", in.samples_retained}}));
    // An absent age differs from an age of zero, which reads as a receive just now.
    if (!in.since_last_receive) {
        lines.emplace_back(i18n::translate(chinese, "No samples received"));
    } else {
        // A floating-point duration keeps the fraction: 1,500 ms becomes 1.5, where whole seconds
        // would drop the half.
        const double seconds = std::chrono::duration<double>(*in.since_last_receive).count();
        lines.push_back(i18n::translate_fill(chinese, "Last received {seconds}s ago", {{"seconds", one_decimal(seconds)}}));
    }
    lines.push_back(i18n::translate_fill(
        chinese, "Effective rate: {rate} samples/s; buffer: {buffered}/{capacity}; dropped: {dropped}",
        {{"rate", one_decimal(in.effective_samples_per_second)},
         {"buffered", in.buffered_samples},
         {"capacity", in.capacity},
         {"dropped", in.dropped_samples}}));
    lines.emplace_back(i18n::translate(
        chinese, "Sample rate is received throughput, not guaranteed signal bandwidth. Host receive age is not a target timestamp."));
    return lines;
}

}  // namespace qv::app::view
