// The reports built from the capture store: a whole history gives the same report as its
// samples, and a history that cannot be collected whole is told apart from a refused request.

#include "analysis/edges_report.h"
#include "analysis/history_reports.h"
#include "analysis/timing_report.h"

#include "analysis_fixture.h"
#include "support/waveform_history_probe.h"

#include <gtest/gtest.h>

namespace qv::analysis {
namespace {

TEST(HistoryReports, ReportTheCollectedSamplesOrTellWhyNot) {
    const auto pins = test::pins_named({"a", "b"});
    // Each string is one row with a level for a and then b, at 0, 100, 200 and 300 us. Pin a
    // changes between 0 and 100, b between 100 and 200.
    const auto samples = test::regular_capture(0, 100, {"00", "10", "11", "01"});
    capture::WaveformHistory history;
    // The probe fills the store's memory directly, so the history holds exactly the rows that the
    // span overload gets below.
    capture::WaveformHistoryProbe::memory_samples(history).assign(samples.begin(), samples.end());

    EdgeQuery query;
    // One signal is chosen by index and one by name, so both forms must resolve.
    query.signals = {SignalRef::pin(0), SignalRef::named("b")};
    auto edges = build_edges_report(pins, history, "live", query);
    ASSERT_TRUE(edges.ok()) << edges.error().message;
    EXPECT_EQ(*edges, *build_edges_report(pins, std::span<const model::HistorySample>(samples), "live", query));

    // The delay from a's first edge to b's lies between 100 - 100 = 0 and 200 - 0 = 200 us. The
    // limit of 150 falls inside, so sampling can neither confirm nor reject it.
    const TimingCheckRequest request{{DelayCheck{"d1", EdgeRef{SignalRef::pin(0), EdgeKind::Any, 1, std::nullopt},
                                                EdgeRef{SignalRef::pin(1), EdgeKind::Any, 1, std::nullopt}, {}, 150, {}}}};
    auto timing = run_timing_checks(pins, history, "live", request);
    ASSERT_TRUE(timing.ok()) << timing.error().message;
    EXPECT_EQ(test::parsed(*timing)["results"][0]["status"], "inconclusive") << "bounds [0, 200] straddle 150";

    // The history is still complete here, so the failure comes from the unknown name alone.
    query.signals = {SignalRef::named("c")};
    auto refused = build_edges_report(pins, history, "live", query);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, ReportFailureKind::RequestRefused);
    EXPECT_EQ(refused.error().message, "signal c is not in the loaded model");

    // Comes last because the history stays incomplete from here on. The request is the one that
    // succeeded above, which leaves the history as the sole cause of the failure.
    capture::WaveformHistoryProbe::history_complete(history) = false;
    auto rolled = run_timing_checks(pins, history, "live", request);
    ASSERT_FALSE(rolled.ok());
    EXPECT_EQ(rolled.error().kind, ReportFailureKind::HistoryIncomplete);
    EXPECT_EQ(rolled.error().message,
              "The memory-only waveform history rolled over. Use Auto disk cache for complete recordings.");
}

}  // namespace
}  // namespace qv::analysis
