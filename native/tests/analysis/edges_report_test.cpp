// The edge report: the window, the counts and levels, the interval statistics, and the
// document's fixed keys, written in byte-wise key order.

#include "analysis/edges_report.h"

#include "analysis_fixture.h"

#include <gtest/gtest.h>

namespace qv::analysis {
namespace {

using nlohmann::json;
using test::capture;
using test::parsed;

// Builds small captures from text rows, runs the edge report on them and checks the resulting JSON
// field by field. Most tests go through this helper, which expects success and returns the parsed
// document; tests of refusals, key order or capture segments call build_edges_report themselves.
// An edge is dated by the first sample with the new level and also carries the time of the sample
// before it, so the expected numbers can be worked out from neighbouring rows.
json report(std::span<const model::Pin> pins, std::span<const model::HistorySample> samples, EdgeQuery query) {
    auto text = build_edges_report(pins, samples, "live capture", query);
    EXPECT_TRUE(text.ok()) << (text.ok() ? "" : text.error().message());
    return text.ok() ? parsed(*text) : json();
}

// The remaining fields keep their defaults: edges of any kind and a window open at both ends.
EdgeQuery query_of(std::vector<SignalRef> signals) {
    EdgeQuery query;
    query.signals = std::move(signals);
    return query;
}

// Every object's keys are in byte-wise order, at every depth.
void expect_sorted_keys(const std::string& text) {
    // ordered_json keeps the keys as they stand in the text. Plain json sorts them itself and
    // would hide a wrong order.
    const auto ordered = nlohmann::ordered_json::parse(text);
    std::vector<const nlohmann::ordered_json*> todo{&ordered};
    while (!todo.empty()) {
        const auto* value = todo.back();
        todo.pop_back();
        std::string previous;
        bool first = true;
        for (auto it = value->begin(); value->is_object() && it != value->end(); ++it) {
            // The first key has no predecessor to compare with, hence the flag.
            EXPECT_TRUE(first || previous < it.key()) << previous << " before " << it.key();
            previous = it.key();
            first = false;
        }
        // Iterating over a plain value such as a number yields the value itself, so without this
        // check it would be pushed again without end.
        if (value->is_structured())
            for (const auto& child : *value) todo.push_back(&child);
    }
}

TEST(EdgesReport, AnEmptyHistoryIsNoFailure) {
    const auto pins = test::pins_named({"a"});
    const json r = report(pins, {}, query_of({SignalRef::pin(0)}));
    EXPECT_EQ(r["sample_count"], 0);
    // Without samples the span is null, not 0; 0 is what a single sample gives.
    EXPECT_TRUE(r["capture_span_us"].is_null());
    EXPECT_EQ(r["window_sample_count"], 0);
    EXPECT_TRUE(r["sample_interval_us"].is_null());
    const json& s = r["signals"][0];
    EXPECT_EQ(s["edge_count"], 0);
    EXPECT_EQ(s["truncated"], false);
    EXPECT_TRUE(s["final_level"].is_null());
    EXPECT_TRUE(s["level_at_window_start"].is_null());
    EXPECT_EQ(r["schema"], "quellmar.waveform.edges.v1");
    EXPECT_EQ(r["source"], "live capture");
    EXPECT_EQ(r["scope"], "main_waveform");
    EXPECT_EQ(r["time_base"], "capture_relative_us");
    EXPECT_EQ(r["ok"], true);
    EXPECT_EQ(r["edge_filter"], "any");
    EXPECT_EQ(r["window_us"], json::parse(R"({"end":null,"start":null})"));
    EXPECT_EQ(r["edge_time_semantics"],
              "Each edge happened in (t_prev_us, t_us]: t_us is the first sample showing the new level.");
    EXPECT_EQ(r["resolution_note"],
              "Quellmar boundary-scan sampling is about 50-100 us per sample at best; the real interval depends on "
              "adapter, TCK and chain length. Use sample_interval_us from this capture, never a nominal value.");
}

TEST(EdgesReport, OneSampleHasNoSpanNoStatisticsAndNoEdges) {
    const auto pins = test::pins_named({"a"});
    const auto samples = capture({{40, "1"}});
    const json r = report(pins, samples, query_of({SignalRef::pin(0)}));
    EXPECT_EQ(r["capture_span_us"], 0);
    // An interval needs two samples, so there is nothing to average yet.
    EXPECT_TRUE(r["sample_interval_us"].is_null());
    EXPECT_EQ(r["signals"][0]["edges"], json::array());
    EXPECT_EQ(r["signals"][0]["final_level"], "1");
}

TEST(EdgesReport, TheWindowBoundsAreInclusiveOnTheEdgesFirstSample) {
    const auto pins = test::pins_named({"a"});
    // Edges at t_us 100 (from 50), 200 (from 150) and 301 (from 250); samples between.
    const auto samples = capture({{50, "0"}, {100, "1"}, {150, "1"}, {200, "0"}, {250, "0"}, {301, "1"}});
    EdgeQuery q = query_of({SignalRef::pin(0)});
    // The edge at 100 counts although the sample before it, at 50, lies outside the window. The
    // edge at 301 is one past the end.
    q.t_start_us = 100;
    q.t_end_us = 300;
    const json r = report(pins, samples, q);
    const json& s = r["signals"][0];
    EXPECT_EQ(s["edge_count"], 2);
    EXPECT_EQ(s["edges"][0], json::parse(R"({"from":"0","t_prev_us":50,"t_us":100,"to":"1"})"));
    EXPECT_EQ(s["edges"][1]["t_us"], 200);
    // The samples at 100, 150, 200 and 250.
    EXPECT_EQ(r["window_sample_count"], 4);
    // The span is that of the whole capture, 301 - 50, and does not follow the window.
    EXPECT_EQ(r["capture_span_us"], 251);
    // Only gaps between samples inside the window count: four samples give three intervals of 50.
    // The step from 50 to 100 is not among them.
    EXPECT_EQ(r["sample_interval_us"], json::parse(R"({"avg":50.0,"intervals":3,"max":50,"min":50})"));
    EXPECT_EQ(s["level_at_window_start"], "1");
    EXPECT_EQ(s["final_level"], "0");
    EXPECT_EQ(r["window_us"], json::parse(R"({"end":300,"start":100})"));
    // Moving the end onto the sample at 301 brings in the third edge, so the upper bound is
    // inclusive as well.
    q.t_end_us = 301;
    EXPECT_EQ(report(pins, samples, q)["signals"][0]["edge_count"], 3);
}

TEST(EdgesReport, AWindowBetweenSamplesTakesTheLevelAfterIt) {
    const auto pins = test::pins_named({"a"});
    const auto samples = capture({{0, "0"}, {100, "1"}, {200, "0"}});
    EdgeQuery q = query_of({SignalRef::pin(0)});
    q.t_start_us = 120;
    q.t_end_us = 180;
    const json r = report(pins, samples, q);
    EXPECT_EQ(r["window_sample_count"], 0);
    EXPECT_TRUE(r["signals"][0]["final_level"].is_null());
    // The level comes from the first sample at or after the start, here the "0" at 200, and not
    // from the "1" seen at 100.
    EXPECT_EQ(r["signals"][0]["level_at_window_start"], "0");
    // No sample follows 201, so there is no level to report.
    q.t_start_us = 201;
    q.t_end_us = std::nullopt;
    EXPECT_TRUE(report(pins, samples, q)["signals"][0]["level_at_window_start"].is_null());
}

TEST(EdgesReport, LimitTruncatesTheListNotTheCount) {
    const auto pins = test::pins_named({"a"});
    // Samples lie 10 us apart, so the rising edges fall at 10, 30, 50, 70 and 90.
    const auto samples = test::regular_capture(0, 10, {"0", "1", "0", "1", "0", "1", "0", "1", "0", "1", "0"});
    EdgeQuery q = query_of({SignalRef::pin(0)});
    q.limit = 2;
    q.edge = EdgeKind::Rising;
    json s = report(pins, samples, q)["signals"][0];
    // All five are counted even though only two are listed; a caller can see how many were cut.
    EXPECT_EQ(s["edge_count"], 5);
    EXPECT_EQ(s["edges"].size(), 2u);
    EXPECT_EQ(s["truncated"], true);
    // Only the rises at 10 and 30 remain. Exactly as many as the limit is not a truncation.
    q.t_end_us = 30;  // two rising edges
    s = report(pins, samples, q)["signals"][0];
    EXPECT_EQ(s["edge_count"], 2);
    EXPECT_EQ(s["truncated"], false);
}

TEST(EdgesReport, UndefinedLevelsCountOnlyAsAnyAndDriversAreNamed) {
    const auto pins = test::pins_named({"a", "b"});
    // The drive digits of pin a go 3, 2, 0; its edges are reported as released at 2 and driving at
    // 0. The last row has one character per list, so pin b has neither a level nor a driver there.
    const auto samples = capture({{0, "11", "33"}, {10, "z1", "21"}, {20, "1", "0"}});
    EdgeQuery q = query_of({SignalRef::pin(0)});
    json s = report(pins, samples, q)["signals"][0];
    ASSERT_EQ(s["edge_count"], 2);
    EXPECT_EQ(s["edges"][0], json::parse(R"({"driver":"released","from":"1","t_prev_us":0,"t_us":10,"to":"z"})"));
    EXPECT_EQ(s["edges"][1], json::parse(R"({"driver":"driving","from":"z","t_prev_us":10,"t_us":20,"to":"1"})"));
    EXPECT_EQ(report(pins, samples, query_of({SignalRef::pin(1)}))["signals"][0]["edges"][0],
              json::parse(R"({"from":"1","t_prev_us":10,"t_us":20,"to":"x"})"))
        << "no driver data, and a level list that stops before the pin reads x";
    // Changes from 1 to z and back are neither rising nor falling, so both filters find nothing.
    for (EdgeKind kind : {EdgeKind::Rising, EdgeKind::Falling}) {
        q.edge = kind;
        EXPECT_EQ(report(pins, samples, q)["signals"][0]["edge_count"], 0);
    }
}

TEST(EdgesReport, SameTimeSamplesAreLeftOutOfTheStatistics) {
    const auto pins = test::pins_named({"a"});
    EXPECT_TRUE(report(pins, capture({{5, "0"}, {5, "1"}}), query_of({SignalRef::pin(0)}))["sample_interval_us"].is_null());
    // The gaps are 100, 0, 100 and 1. The zero is left out, which gives 3 intervals with an
    // average of 201 / 3 = 67 and a minimum of 1; counting it would make the minimum 0.
    EXPECT_EQ(report(pins, capture({{0, "0"}, {100, "1"}, {100, "1"}, {200, "1"}, {201, "0"}}),
                     query_of({SignalRef::pin(0)}))["sample_interval_us"],
              json::parse(R"({"avg":67.0,"intervals":3,"max":100,"min":1})"));
}

TEST(EdgesReport, SignalsAreListedInQueryOrderByDisplayName) {
    auto pins = test::pins_named({"a", "b"});
    pins[1].custom_name = "reset_n";
    const auto samples = capture({{0, "01"}, {10, "10"}});
    // "B" finds pin b despite its case and its custom name. The same pin is then asked for again
    // by index.
    const auto text = build_edges_report(pins, samples, "demo", query_of({SignalRef::named("B"), SignalRef::pin(1), SignalRef::pin(0)}));
    ASSERT_TRUE(text.ok());
    expect_sorted_keys(*text);
    const json r = parsed(*text);
    ASSERT_EQ(r["signals"].size(), 3u);
    // A signal asked for twice is listed twice, not merged, so positions in the answer match those
    // in the query.
    EXPECT_EQ(r["signals"][0], r["signals"][1]);
    EXPECT_EQ(r["signals"][0]["signal"], "reset_n");
    EXPECT_EQ(r["signals"][0]["pin_index"], 1);
    EXPECT_EQ(r["signals"][2]["signal"], "a");
}

TEST(EdgesReport, RefusalsAreTheQueryChecksThenTheFirstUnknownSignal) {
    const auto pins = test::pins_named({"a"});
    const auto samples = capture({{0, "0"}, {10, "1"}});
    const auto refusal = [&](EdgeQuery q) {
        auto r = build_edges_report(pins, samples, "x", q);
        // An empty string stands for "not refused", so a query that wrongly passes fails the
        // comparison.
        return r.ok() ? std::string() : r.error().message();
    };
    EXPECT_EQ(refusal(query_of({})), "signals must name 1 through 64 signals by name or pin_index");
    EdgeQuery q = query_of({SignalRef::pin(0)});
    q.limit = 0;
    EXPECT_EQ(refusal(q), "limit must be 1 through 10000");
    // The limit is made valid again so that the check of the window is what refuses the query.
    q.limit = 1;
    q.t_start_us = 2;
    q.t_end_us = 1;
    EXPECT_EQ(refusal(q), "t_end_us must not be earlier than t_start_us");
    // Both zz and pin 9 are unknown. The one that comes first in the query is named.
    EXPECT_EQ(refusal(query_of({SignalRef::pin(0), SignalRef::named("zz"), SignalRef::pin(9)})),
              "signal zz is not in the loaded model");
    EXPECT_EQ(refusal(query_of({SignalRef::pin(1)})), "pin_index 1 is out of range");
}

// A change between two captures happened somewhere in the pause, not in the gap the time line
// shows: its entry says so, and the pause counts as no sample interval.
TEST(EdgesReport, AChangeBetweenTwoCapturesIsMarkedAndThePauseIsNoInterval) {
    const auto pins = test::pins_named({"p", "q"});
    const test::TwoCaptures two = test::two_captures();
    auto text = build_edges_report(pins, two.samples, "live capture", query_of({SignalRef::named("p")}), two.segments);
    ASSERT_TRUE(text.ok()) << text.error().message();
    expect_sorted_keys(*text);
    // p is high in the last sample of the first capture, at 1000, and low in the first sample of
    // the second, at 1500. Only that entry carries across_capture_gap; the others do not have the
    // key at all.
    const json r = parsed(*text);
    EXPECT_EQ(r["signals"][0]["edges"], json::parse(R"([
        {"from":"0","t_prev_us":200,"t_us":300,"to":"1"},
        {"across_capture_gap":true,"from":"1","t_prev_us":1000,"t_us":1500,"to":"0"},
        {"from":"0","t_prev_us":1700,"t_us":1800,"to":"1"},
        {"from":"1","t_prev_us":2000,"t_us":2100,"to":"0"}])"));
    // Had the pause been counted as an interval, the maximum would be 500.
    EXPECT_EQ(r["sample_interval_us"]["max"], 100);
    // Each capture has 11 samples and so 10 intervals. The 22 samples have 21 gaps between them,
    // and the pause is the one left out.
    EXPECT_EQ(r["sample_interval_us"]["intervals"], 20);
}

}  // namespace
}  // namespace qv::analysis
