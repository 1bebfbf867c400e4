/*
 * Builds the JSON edge report for the requested signals over one time window. build_edges_report
 * first refuses a query that breaks a limit or names an unresolved signal, then turns the window
 * into a range of sample indexes. window_edges walks that range once and fills one SignalEdges per
 * signal, and signal_entry renders each of them with its levels. The histories must be in time
 * order, because the range is found by binary search and each edge comes from comparing
 * neighbouring samples.
 */
#include "analysis/edges_report.h"

#include "analysis/report_object.h"
#include "analysis/signal_edges.h"
#include "base/saturating.h"

#include <algorithm>

namespace qv::analysis {
namespace {

constexpr std::string_view kEdgeTimeSemantics =
    "Each edge happened in (t_prev_us, t_us]: t_us is the first sample showing the new level.";
constexpr std::string_view kResolutionNote =
    "Quellmar boundary-scan sampling is about 50-100 us per sample at best; the real interval depends on adapter, "
    "TCK and chain length. Use sample_interval_us from this capture, never a nominal value.";

constexpr std::uint8_t kDriveReleased = 2;

// Edge entries are many (up to 10000 per signal), so they go straight through one writer,
// their keys written in byte-wise order.
void write_edge_entry(base::json::JsonWriter& out, const SignalEdge& edge) {
    out.begin_object();
    // Its interval is the pause between two captures, not the short gap the time line shows.
    if (edge.across_capture_gap) {
        out.key("across_capture_gap");
        out.bool_value(true);
    }
    // The key is left out when the sample gives no driver information, so a reader can tell
    // unknown from "driving".
    if (edge.driver) {
        out.key("driver");
        out.string_value(*edge.driver == kDriveReleased ? "released" : "driving");
    }
    out.key("from");
    out.string_value(level_text(edge.from));
    out.key("t_prev_us");
    out.u64_value(edge.t_prev_us);
    out.key("t_us");
    out.u64_value(edge.t_us);
    out.key("to");
    out.string_value(level_text(edge.to));
    out.end_object();
}

// The listed edges of every query signal, gathered in one pass over the window's samples so
// that each sample is read once whatever the number of signals. An edge lies in the window
// when its t_us does, which is its later sample's time.
struct SignalEdges {
    // Holds at most the query's limit of entries, while count covers every matching edge in the
    // window.
    std::string listed;  // the "edges" array
    std::uint64_t count = 0;
};

std::vector<SignalEdges> window_edges(Samples samples, std::size_t first_at_start, std::size_t first_after_end,
                                      const std::vector<std::size_t>& pins, const EdgeQuery& query, const CaptureBreaks& breaks) {
    // Sized in full before the writers are made, because each writer appends to its own string in
    // here; growing the vector later could move those strings away from under them.
    std::vector<SignalEdges> out(pins.size());
    std::vector<base::json::JsonWriter> writers;
    writers.reserve(pins.size());
    for (SignalEdges& signal : out) {
        writers.push_back(base::json::JsonWriter::into(signal.listed, base::json::JsonStyle::Compact));
        writers.back().begin_array();
    }
    // An edge needs a sample before it, so the walk starts at 1 at the earliest. The first sample
    // of the window is still compared with the one before the window: with samples at 0, 100 and
    // 200 and a start of 100, a change between 0 and 100 is listed, as its t_us is 100.
    for (std::size_t k = std::max<std::size_t>(1, first_at_start); k < first_after_end; ++k) {
        for (std::size_t i = 0; i < pins.size(); ++i) {
            const std::uint8_t before = level_at(samples[k - 1], pins[i]), after = level_at(samples[k], pins[i]);
            if (before == after || !edge_kind_matches(query.edge, before, after)) continue;
            // Counting goes on after listing stops. With a limit of 2 and five matching edges, two
            // are listed, edge_count is 5 and truncated is true.
            if (out[i].count < query.limit)
                write_edge_entry(writers[i], SignalEdge{samples[k].time_us, samples[k - 1].time_us, driver_at(samples[k], pins[i]),
                                                        before, after, breaks.between(samples[k - 1].time_us, samples[k].time_us)});
            ++out[i].count;
        }
    }
    // The arrays must be closed before the caller moves the strings into the report, or the JSON
    // would be left incomplete.
    for (auto& writer : writers) writer.end_array();
    return out;
}

std::string signal_entry(std::span<const model::Pin> pins, Samples samples, Samples window,
                         std::size_t first_at_start, std::size_t pin, SignalEdges edges, const EdgeQuery& query) {
    ReportObject entry;
    entry.u64("edge_count", edges.count).rendered("edges", std::move(edges.listed));
    if (window.empty())
        entry.null("final_level");
    else
        entry.text("final_level", level_text(level_at(window.back(), pin)));
    // Looks in the whole history rather than the window, so the level comes from the first sample
    // at or after the start even if that sample lies past the end. With samples at 0 and 100 and a
    // window of 40 to 60, final_level is null while this is the level at 100.
    if (first_at_start < samples.size())
        entry.text("level_at_window_start", level_text(level_at(samples[first_at_start], pin)));
    else
        entry.null("level_at_window_start");
    return entry.u64("pin_index", pin)
        .text("signal", pins[pin].display_name())
        .boolean("truncated", edges.count > query.limit)
        .render();
}

}  // namespace

Result<std::string, AnalysisError> build_edges_report(std::span<const model::Pin> pins, Samples samples,
                                                      std::string_view source, const EdgeQuery& query,
                                                      std::span<const model::CaptureSegment> segments) {
    const CaptureBreaks breaks(segments);
    if (auto refused = check_time_window(query)) return err(std::move(*refused));
    std::vector<std::size_t> resolved;
    // Signals are resolved in query order and the first failure ends the report. Duplicates are
    // kept, so a signal named twice gets two entries.
    for (const SignalRef& ref : query.signals) {
        auto pin = resolve_signal_ref(pins, ref);
        if (!pin) return err(std::move(pin.error()));
        resolved.push_back(*pin);
    }
    const std::uint64_t start = query.t_start_us.value_or(0);
    const std::uint64_t end = query.t_end_us.value_or(base::kU64Max);
    const auto by_time = [](const model::HistorySample& s, std::uint64_t t) { return s.time_us < t; };
    // Both window ends are inclusive, but the indexes form a half-open range. For samples at 0,
    // 100, 200 and 300 and a window of 100 to 200, first_at_start is 1 and first_after_end is 3,
    // which gives two samples.
    const std::size_t first_at_start = std::lower_bound(samples.begin(), samples.end(), start, by_time) - samples.begin();
    const std::size_t first_after_end =
        std::upper_bound(samples.begin(), samples.end(), end,
                         [](std::uint64_t t, const model::HistorySample& s) { return t < s.time_us; }) -
        samples.begin();
    // The two indexes are equal when no sample falls inside the window, and the window is then an
    // empty span.
    const Samples window = first_after_end > first_at_start
                               ? samples.subspan(first_at_start, first_after_end - first_at_start)
                               : Samples();

    // The interval statistics see the window's samples alone, whereas window_edges receives the
    // full history because it also needs the sample just before the window.
    IntervalTally tally = sample_intervals(window, breaks);
    std::vector<SignalEdges> edges = window_edges(samples, first_at_start, first_after_end, resolved, query, breaks);
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < resolved.size(); ++i)
        entries.push_back(signal_entry(pins, samples, window, first_at_start, resolved[i], std::move(edges[i]), query));

    ReportObject report;
    // The span covers the complete history, not the window. front and back need at least one
    // sample, hence the null for an empty history; a single sample gives 0.
    if (samples.empty())
        report.null("capture_span_us");
    else
        report.u64("capture_span_us", base::sat_sub(samples.back().time_us, samples.front().time_us));
    // The keys are added in byte-wise order, which a new key has to respect. window_us repeats the
    // bounds as the query gave them, so an open end shows as null and not as the 0 or the maximum
    // used for the search.
    return report.text("edge_filter", edge_kind_name(query.edge))
        .text("edge_time_semantics", kEdgeTimeSemantics)
        .boolean("ok", true)
        .text("resolution_note", kResolutionNote)
        .u64("sample_count", samples.size())
        .rendered("sample_interval_us", interval_stats_json(tally))
        .text("schema", kEdgesSchema)
        .text("scope", "main_waveform")
        .rendered("signals", render_array(entries))
        .text("source", source)
        .text("time_base", "capture_relative_us")
        .u64("window_sample_count", window.size())
        .rendered("window_us", ReportObject().optional_u64("end", query.t_end_us).optional_u64("start", query.t_start_us).render())
        .render();
}

}  // namespace qv::analysis
