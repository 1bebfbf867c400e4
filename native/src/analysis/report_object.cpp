/*
 * Builds JSON report fragments as text. Every value is rendered to compact JSON the moment it is
 * added, and the object only stores key and text pairs, so nested objects and arrays are passed on
 * as finished strings. Sorting by key waits until render, which leaves callers free to add members
 * in whatever order suits them. The number and interval helpers produce strings in the same form,
 * ready to be handed to rendered().
 */
#include "analysis/report_object.h"

#include "base/json/json_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qv::analysis {
namespace {

template <typename Write>
std::string render_value(Write write) {
    std::string out;
    auto writer = base::json::JsonWriter::into(out, base::json::JsonStyle::Compact);
    write(writer);
    return out;
}

}  // namespace

ReportObject& ReportObject::text(std::string_view key, std::string_view value) {
    return rendered(key, render_value([&](auto& w) { w.string_value(value); }));
}

ReportObject& ReportObject::u64(std::string_view key, std::uint64_t value) {
    return rendered(key, std::to_string(value));
}

ReportObject& ReportObject::optional_u64(std::string_view key, std::optional<std::uint64_t> value) {
    return value ? u64(key, *value) : null(key);
}

ReportObject& ReportObject::i64(std::string_view key, std::int64_t value) {
    return rendered(key, std::to_string(value));
}

ReportObject& ReportObject::boolean(std::string_view key, bool value) {
    return rendered(key, value ? "true" : "false");
}

ReportObject& ReportObject::null(std::string_view key) { return rendered(key, "null"); }

// The text goes into the output as it stands, so it must already be one complete JSON value; plain
// strings belong in text(), which quotes and escapes them.
ReportObject& ReportObject::rendered(std::string_view key, std::string json) {
    members_.emplace_back(std::string(key), std::move(json));
    return *this;
}

// Sorts pointers rather than the members, so the object stays unchanged and can be rendered again.
// The sort is stable: a key added twice is written twice, in the order of adding.
std::string ReportObject::render() const {
    std::vector<const std::pair<std::string, std::string>*> order;
    order.reserve(members_.size());
    for (const auto& member : members_) order.push_back(&member);
    std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    return render_value([&](base::json::JsonWriter& w) {
        w.begin_object();
        for (const auto* member : order) {
            w.key(member->first);
            w.raw_value(member->second);
        }
        w.end_object();
    });
}

std::string render_array(const std::vector<std::string>& values) {
    return render_value([&](base::json::JsonWriter& w) {
        w.begin_array();
        for (const std::string& value : values) w.raw_value(value);
        w.end_array();
    });
}

std::string render_u64_pair(std::uint64_t first, std::uint64_t second) {
    return "[" + std::to_string(first) + "," + std::to_string(second) + "]";
}

// For example 100.25 becomes 1002.5, rounds to 1003 and prints as "100.3". The shortest form of
// 100 has neither point nor exponent, so ".0" is appended; 100000 prints as "1e+05" and is left
// alone.
std::string one_decimal_number(double value) {
    const double rounded = std::round(value * 10.0) / 10.0;  // std::round takes halves away from zero
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, rounded);
    std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("0");
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// The first interval must set both bounds, since a min starting at 0 would never rise. Because
// count tells which interval is first, it is raised last. Adding 40 and 60 gives min 40, max 60,
// sum 100 and mean 50.
void IntervalTally::add(std::uint64_t interval) {
    min = count == 0 ? interval : std::min(min, interval);
    max = count == 0 ? interval : std::max(max, interval);
    sum += interval;
    ++count;
}

std::optional<double> IntervalTally::mean() const {
    if (count == 0) return std::nullopt;
    return static_cast<double>(sum) / static_cast<double>(count);
}

std::string interval_stats_json(const IntervalTally& tally) {
    const std::optional<double> mean = tally.mean();
    if (!mean) return "null";
    return ReportObject()
        .rendered("avg", one_decimal_number(*mean))
        .u64("intervals", tally.count)
        .u64("max", tally.max)
        .u64("min", tally.min)
        .render();
}

}  // namespace qv::analysis
