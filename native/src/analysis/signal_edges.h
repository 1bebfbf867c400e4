#pragma once
// The level changes of one signal between consecutive retained samples. A change is only
// known to lie in (t_prev_us, t_us]: after the last sample with the old level and no later
// than the first with the new one; every verdict is built from those intervals.

#include "analysis/report_object.h"
#include "analysis/signal_ref.h"
#include "base/json/json_writer.h"
#include "model/history_sample.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qv::analysis {

using Samples = std::span<const model::HistorySample>;

// The pin's level code in a sample; a pin beyond the sample's list reads as unknown.
std::uint8_t level_at(const model::HistorySample& sample, std::size_t pin);
// The drive code of the pin in a sample; none where the sample has no driver data for it.
std::optional<std::uint8_t> driver_at(const model::HistorySample& sample, std::size_t pin);
// "0", "1", "z", "x".
std::string_view level_text(std::uint8_t level);

struct SignalEdge {
    std::uint64_t t_us = 0;       // first sample with the new level
    std::uint64_t t_prev_us = 0;  // last sample with the old level
    std::optional<std::uint8_t> driver;  // 0 or 1 driving, 2 released; none without driver data
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    // The two samples belong to different captures: the change happened in the pause between
    // them, whose length the time line does not show.
    bool across_capture_gap = false;

    friend bool operator==(const SignalEdge&, const SignalEdge&) = default;
};

// Where the captures after the first begin on the time line, in order. Between two captures
// nothing was sampled and the time line shows only a short gap for the pause, so no time
// measured across such a start is a measured time.
class CaptureBreaks {
public:
    CaptureBreaks() = default;
    explicit CaptureBreaks(std::span<const model::CaptureSegment> segments);
    // True when a capture begins after `from` and no later than `to`.
    bool between(std::uint64_t from, std::uint64_t to) const;

private:
    std::vector<std::uint64_t> starts_;
};

// The intervals between consecutive samples that grow in time, leaving out each pause between
// two captures.
IntervalTally sample_intervals(Samples samples, const CaptureBreaks& breaks);

// Every change of the pin's level over the whole history, oldest first.
std::vector<SignalEdge> collect_signal_edges(Samples samples, std::size_t pin, const CaptureBreaks& breaks = {});

// Hands out a signal's whole list of edges during one request (the interval checks walk it;
// finding one edge scans only as far as it needs). Deriving them means one pass over every
// sample, so a request that names a signal many times may keep them (up to a budget of kept
// edges, past which further signals are derived afresh); deriving afresh each time gives the
// same edges and costs no memory beyond the one list in use.
class SignalEdgeSource {
public:
    enum class Reuse : std::uint8_t { DeriveEachTime, KeepForRequest };
    explicit SignalEdgeSource(Samples samples, Reuse reuse = Reuse::KeepForRequest, CaptureBreaks breaks = {})
        : samples_(samples), reuse_(reuse), breaks_(std::move(breaks)) {}

    Samples samples() const { return samples_; }
    const CaptureBreaks& breaks() const { return breaks_; }
    // Valid until the next call.
    const std::vector<SignalEdge>& edges_of(std::size_t pin);

private:
    Samples samples_;
    Reuse reuse_;
    CaptureBreaks breaks_;
    std::vector<SignalEdge> scratch_;
    std::unordered_map<std::size_t, std::vector<SignalEdge>> kept_;
    std::size_t kept_edges_ = 0;
};

struct EdgeMatch {
    std::size_t pin = 0;
    SignalEdge edge;
};

// The reference's n-th matching edge whose t_us is at or after max(after_us, floor_us);
// none when the edges run out first. Only the samples from the bound on are read.
Result<std::optional<EdgeMatch>, AnalysisError> find_edge_occurrence(std::span<const model::Pin> pins,
                                                                     SignalEdgeSource& edges, const EdgeRef& ref,
                                                                     std::uint64_t floor_us);

// The found edge as reports show it: edge (the requested kind), occurrence, signal (display
// name), t_prev_us, t_us.
void write_edge_ref_json(base::json::JsonWriter& out, std::span<const model::Pin> pins, std::uint64_t occurrence,
                         EdgeKind kind, const EdgeMatch& match);

}  // namespace qv::analysis
