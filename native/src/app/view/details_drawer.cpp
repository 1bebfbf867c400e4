/*
 * Turns capture, connection, pin and agent state into label and value rows for the Details drawer.
 * Capture samples are first reduced to interval figures, which a second function formats; the
 * other groups are built straight from their arguments. Labels stay in English, while some values
 * are already translated here. Absent values become a dash, so a row keeps its place when its data
 * is missing. Nothing is stored between calls.
 */
#include "app/view/details_drawer.h"

#include "base/fixed_decimals.h"

#include "app/view/top_toolbar.h"
#include "i18n/translate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace qv::app::view {
namespace {

std::string tr(bool chinese, std::string_view english) { return std::string(i18n::translate(chinese, english)); }

// For fields that exist but may be blank; absent optionals are handled where they are read.
std::string or_missing(std::string_view text) { return text.empty() ? std::string(MISSING_VALUE) : std::string(text); }

}  // namespace

// Times 100, 150, 150, 250 give the intervals 50 and 100: count 2, mean 75, worst 100, best 50.
// With no usable pair every field stays 0, so readers must test count before they trust the rest.
CaptureIntervals latest_capture_intervals(const std::deque<model::HistorySample>& samples,
                                          const std::vector<model::CaptureSegment>& segments) {
    const std::uint64_t start = segments.empty() ? 0 : segments.back().start_us;
    // The binary search needs the samples ordered so that those before the segment's start come
    // first. Without segments the start is 0 and all samples qualify.
    auto first = std::partition_point(samples.begin(), samples.end(),
                                      [start](const model::HistorySample& s) { return s.time_us < start; });
    if (static_cast<std::size_t>(samples.end() - first) > RESOLUTION_WINDOW)
        first = samples.end() - static_cast<std::ptrdiff_t>(RESOLUTION_WINDOW);
    // At most 4,095 differences of 64-bit times: 128 bits cannot overflow.
    unsigned __int128 sum = 0;
    CaptureIntervals out;
    // Testing the iterator itself before std::next keeps an empty range from stepping past the
    // end.
    for (auto it = first; it != samples.end() && std::next(it) != samples.end(); ++it) {
        const std::uint64_t earlier = it->time_us, later = std::next(it)->time_us;
        // The times are unsigned, so a backward step would wrap into an enormous interval; an
        // equal pair would make the best interval 0.
        if (later <= earlier) continue;
        const std::uint64_t interval = later - earlier;
        sum += interval;
        // The first counted pair sets both extremes; otherwise the initial 0 would remain the best
        // interval for good.
        out.worst_us = out.count == 0 ? interval : std::max(out.worst_us, interval);
        out.best_us = out.count == 0 ? interval : std::min(out.best_us, interval);
        ++out.count;
    }
    if (out.count != 0) out.mean_us = static_cast<double>(sum) / static_cast<double>(out.count);
    return out;
}

std::vector<DrawerRow> capture_detail_rows(const CaptureIntervals& intervals, double scan_rate,
                                           std::uint64_t dropped_scans) {
    const bool measured = intervals.count != 0;
    // A zero count means nothing was measured, so the three interval rows show a dash rather than
    // zero microseconds.
    const auto interval = [&](double us) { return measured ? interval_text(us) : std::string(MISSING_VALUE); };
    std::string rate(MISSING_VALUE);
    // NaN fails the first comparison and infinity the second test, so both leave the dash, as does
    // a rate of 0.
    if (scan_rate > 0.0 && std::isfinite(scan_rate)) rate = base::fixed_decimals(scan_rate, 0) + " /s";
    return {{"Resolution", interval(intervals.mean_us)},
            {"Worst interval", interval(static_cast<double>(intervals.worst_us))},
            {"Best interval", interval(static_cast<double>(intervals.best_us))},
            {"Scan rate", rate},
            {"Dropped", std::to_string(dropped_scans)}};
}

bool retained_interval_enabled(bool scan_session_open, bool scan_running) { return !scan_session_open && !scan_running; }

std::vector<DrawerRow> connection_detail_rows(bool chinese, const std::optional<backends::AdapterDescriptor>& adapter,
                                              const std::optional<std::string>& tck_mhz, std::string_view device_name,
                                              const std::optional<backends::ChainScanReport>& chain) {
    std::vector<DrawerRow> rows;
    rows.push_back({"Adapter", adapter ? backends::adapter_label(*adapter) : tr(chinese, "Not connected")});
    // The clock needs both an adapter and a text, so a value left from an earlier link does not
    // show once the adapter is gone.
    rows.push_back({"TCK", adapter && tck_mhz ? *tck_mhz + " MHz" : std::string(MISSING_VALUE)});
    rows.push_back({"Device", std::string(device_name)});
    if (chain) {
        for (const backends::ChainDevice& d : chain->devices)
            rows.push_back({"Chain", "#" + std::to_string(d.position) + " " + d.idcode + " " + d.name});
    }
    return rows;
}

// The index is checked against the current pin list on each call, so a selection that outlived a
// change to a shorter list yields no rows.
std::optional<std::vector<DrawerRow>> pin_detail_rows(bool chinese, const model::JtagDevice& device,
                                                      std::optional<std::size_t> selected_pin) {
    if (!selected_pin || *selected_pin >= device.pins.size()) return std::nullopt;
    const model::Pin& pin = device.pins[*selected_pin];
    return std::vector<DrawerRow>{
        {"Name", pin.display_name()},
        {"BSDL name", pin.name},
        {"Pin", or_missing(pin.number)},
        {"Port", or_missing(pin.port)},
        {"Direction", std::string(model::pin_direction_name(pin.direction))},
        {"BSR cell", pin.bsr_cell ? std::to_string(*pin.bsr_cell) : std::string(MISSING_VALUE)},
        {"Function", pin.bsr_cell && pin.bsr_function ? or_missing(*pin.bsr_function) : std::string(MISSING_VALUE)},
        {"In waveform", tr(chinese, pin.visible ? "yes" : "no")},
        {"Order", std::to_string(static_cast<std::uint64_t>(pin.display_order) + 1)},
    };
}

std::vector<DrawerRow> agent_detail_rows(bool chinese, std::optional<std::uint16_t> running_port,
                                         std::optional<std::chrono::milliseconds> since_last_activity) {
    if (!running_port) return {{"Agent MCP", tr(chinese, "Not running")}, {"Activity", std::string(MISSING_VALUE)}};
    // The limit is inclusive: 10,000 ms is still active and 10,001 ms is idle. No activity so far
    // also counts as idle.
    const bool active = since_last_activity && *since_last_activity <= std::chrono::milliseconds(10'000);
    return {{"Agent MCP", "127.0.0.1:" + std::to_string(*running_port)},
            {"Activity", tr(chinese, active ? "active (last 10 s)" : "idle")}};
}

std::string command_age_field(std::chrono::milliseconds age) {
    // The cast drops the fraction, so 12,999 ms shows 12 seconds, and a negative age is raised to
    // 0.
    const long long seconds = std::max<long long>(0, std::chrono::duration_cast<std::chrono::seconds>(age).count());
    char text[32];
    // Four is a minimum width: 12345 seconds print in full and widen the field.
    std::snprintf(text, sizeof text, "%4llds", seconds);
    return text;
}

}  // namespace qv::app::view
