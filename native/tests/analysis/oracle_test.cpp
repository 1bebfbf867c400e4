// The edge report and the timing checks against a brute-force oracle on thousands of random
// captures. The oracle shares no code with the product: it scans the raw samples by index
// and decides every verdict by trying each pair of instants the two edges' sample intervals
// allow (taken closed, as the reported bounds are), so a fault in the interval arithmetic or
// in the walk shows as a disagreement.

#include "analysis/edges_report.h"
#include "analysis/timing_report.h"

#include "analysis_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace qv::analysis {
namespace {

using nlohmann::json;
using Capture = std::vector<model::HistorySample>;

// This stands in for an absent maximum or window end, so the comparisons below need no separate
// branch: no 64-bit value exceeds it.
constexpr std::uint64_t kNoMax = std::numeric_limits<std::uint64_t>::max();

// ---- Oracle --------------------------------------------------------------------------------

int lvl(const model::HistorySample& s, std::size_t pin) { return pin < s.levels.size() ? s.levels[pin] : 3; }

// Levels are 0, 1, 2 for z and 3 for x. A rise is strictly 0 to 1, so z to 1 matches neither
// rising nor falling and counts under "any" alone.
bool kind_ok(int kind, int from, int to) {  // 0 rising, 1 falling, 2 any
    if (kind == 0) return from == 0 && to == 1;
    if (kind == 1) return from == 1 && to == 0;
    return from != to;
}

// The sample index at which the n-th matching change at or after `bound` first shows; 0 when none.
std::size_t nth_change(const Capture& c, std::size_t pin, int kind, std::uint64_t n, std::uint64_t bound) {
    // The scan starts at 1 because a change needs a sample before it, which leaves index 0 free to
    // mean "none". The bound is compared with the sample that shows the new level, not with the
    // one before it. With levels 0, 1, 1, 0 at times 2, 4, 5, 9, the second change of any kind is
    // index 3; with a bound of 5, index 3 is already the first.
    for (std::size_t k = 1; k < c.size(); ++k) {
        const int a = lvl(c[k - 1], pin), b = lvl(c[k], pin);
        if (a == b || !kind_ok(kind, a, b) || c[k].time_us < bound) continue;
        // n counts from 1 and drops once per match, so it must be at least 1 on entry: 0 would
        // wrap round and match nothing.
        if (--n == 0) return k;
    }
    return 0;
}

// Every value end - start can take with start in [s0, s1] and end in [e0, e1], judged against
// [min, max]: "pass" when all lie inside, "fail" when none does.
std::string judge_by_trying(std::uint64_t s0, std::uint64_t s1, std::uint64_t e0, std::uint64_t e1, std::uint64_t min,
                            std::uint64_t max) {
    // A start in [2, 4] and an end in [7, 8] give differences from 3 to 6. Limits 3 to 6 therefore
    // pass, a minimum of 7 fails, and a maximum of 5 is inconclusive because 8 - 2 lies outside
    // while 7 - 4 lies inside.
    bool any_in = false, any_out = false;
    for (std::uint64_t s = s0; s <= s1; ++s) {
        for (std::uint64_t e = e0; e <= e1; ++e) {
            // The difference is signed because the two intervals can overlap, which lets a tried
            // end come before its start. Such a pair counts as outside; cast to unsigned without
            // the d >= 0 test it would become huge and satisfy a check that has no maximum.
            const long long d = static_cast<long long>(e) - static_cast<long long>(s);
            const bool in = d >= 0 && static_cast<std::uint64_t>(d) >= min && static_cast<std::uint64_t>(d) <= max;
            (in ? any_in : any_out) = true;
        }
    }
    return !any_out ? "pass" : !any_in ? "fail" : "inconclusive";
}

// The oracle's own form of an edge reference, kept in plain numbers so that the search does not
// depend on the product's types. n counts from 1, and an absent `after` acts as a bound of 0.
struct Ref {
    std::size_t pin;
    int kind;
    std::uint64_t n;
    std::optional<std::uint64_t> after;
};

// The result is taken by value on purpose: on a non-const json, reading a missing key gives null,
// so a missing field fails its comparison, whereas on a const one it would be undefined behaviour.
void expect_delay(const Capture& c, const Ref& from, const Ref& to, std::optional<std::uint64_t> min,
                  std::optional<std::uint64_t> max, json r) {
    const std::size_t k1 = nth_change(c, from.pin, from.kind, from.n, from.after.value_or(0));
    if (k1 == 0) {
        EXPECT_EQ(r["status"], "not_found");
        EXPECT_FALSE(r.contains("from"));
        return;
    }
    // The level changed somewhere between the last sample with the old level (t1p) and the first
    // with the new one (t1). The second edge gets the same pair below.
    const std::uint64_t t1 = c[k1].time_us, t1p = c[k1 - 1].time_us;
    // The search for the second edge starts at t1 itself, not after it, so both edges may show in
    // one sample and measure 0. A later `after` on the second reference moves the start further
    // on.
    const std::size_t k2 = nth_change(c, to.pin, to.kind, to.n, std::max(to.after.value_or(0), t1));
    // The first edge was found, so the report must still give its time although the check as a
    // whole has no result.
    if (k2 == 0) {
        EXPECT_EQ(r["status"], "not_found");
        EXPECT_EQ(r["from"]["t_us"], t1);
        return;
    }
    const std::uint64_t t2 = c[k2].time_us, t2p = c[k2 - 1].time_us;
    EXPECT_EQ(r["status"], judge_by_trying(t1p, t1, t2p, t2, min.value_or(0), max.value_or(kNoMax)));
    EXPECT_EQ(r["measured_us"], t2 - t1);
    // When the two sample intervals touch or overlap, the shortest possible delay is 0, and the
    // plain unsigned subtraction could wrap. For t1p = 2, t1 = 4, t2p = 7 and t2 = 8 the measured
    // delay is 4 and the bounds are 3 and 6.
    EXPECT_EQ(r["bounds_us"][0], t2p > t1 ? t2p - t1 : 0);
    EXPECT_EQ(r["bounds_us"][1], t2 - t1p);
    // The excess is signed and comes from the measured value, not from the verdict. A measured 4
    // gives -2 against a minimum of 6 and 1 against a maximum of 3. With bounds 3 to 6 and a
    // maximum of 5 the verdict is inconclusive, yet the excess is null.
    const long long measured = static_cast<long long>(t2 - t1);
    if (min && measured < static_cast<long long>(*min))
        EXPECT_EQ(r["outside_limit_by_us"], measured - static_cast<long long>(*min));
    else if (max && measured > static_cast<long long>(*max))
        EXPECT_EQ(r["outside_limit_by_us"], measured - static_cast<long long>(*max));
    else
        EXPECT_TRUE(r["outside_limit_by_us"].is_null());
}

// Unlike the delay check, the references are not chained: each is searched for from its own
// `after`, which is what lets a later step land on an earlier sample. One reference without a
// match makes the whole check not_found.
void expect_order(const Capture& c, const std::vector<Ref>& refs, json r) {
    std::vector<std::size_t> at;
    for (const Ref& ref : refs) {
        at.push_back(nth_change(c, ref.pin, ref.kind, ref.n, ref.after.value_or(0)));
        if (at.back() == 0) {
            EXPECT_EQ(r["status"], "not_found");
            return;
        }
    }
    // By sample index: a later sample is later, one sample leaves the order open.
    std::string state = "pass";
    // A step is the index of the later reference in a pair, so the first possible value is 1. Ties
    // are listed only while no step has failed: sample indexes 5, 5, 3, 3 give steps 1 and 2 and
    // the state "fail", and the last tie is left out.
    std::vector<std::uint64_t> steps;
    for (std::size_t i = 1; i < at.size(); ++i) {
        if (at[i] < at[i - 1]) {
            state = "fail";
            steps.push_back(i);
        } else if (at[i] == at[i - 1] && state != "fail") {
            state = "inconclusive";
            steps.push_back(i);
        }
    }
    EXPECT_EQ(r["status"], state);
    // The sizes must match before the loop indexes the list, so this one is an assertion that
    // leaves the function.
    ASSERT_EQ(r["violations"].size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(r["violations"][i]["step"], steps[i]);
}

// Any level change counts here, z and x included. One in an earlier sample than the reference
// fails the check; one in the same sample leaves the order unknown.
void expect_quiet(const Capture& c, const std::vector<std::size_t>& pins, const Ref& ref, json r) {
    const std::size_t kr = nth_change(c, ref.pin, ref.kind, ref.n, ref.after.value_or(0));
    if (kr == 0) {
        EXPECT_EQ(r["status"], "not_found");
        return;
    }
    std::string state = "pass";
    std::vector<std::pair<std::uint64_t, bool>> listed;  // t_us, definitely before
    // The expected list runs pin by pin in the order of the request, and by time within a pin. A
    // pin named twice contributes its changes twice.
    for (std::size_t pin : pins) {
        for (std::size_t j = 1; j <= kr; ++j) {
            // The reference edge must not count against itself, but earlier changes on the same
            // pin still do.
            if (lvl(c[j - 1], pin) == lvl(c[j], pin) || (pin == ref.pin && j == kr)) continue;
            if (j < kr)
                state = "fail";
            else if (state != "fail")
                state = "inconclusive";
            // Only the list stops at 16 entries. The state goes on being updated, so a failure
            // found after the list is full still decides the verdict.
            if (listed.size() < 16) listed.emplace_back(c[j].time_us, j < kr);
        }
    }
    EXPECT_EQ(r["status"], state);
    ASSERT_EQ(r["edges_before_reference"].size(), listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(r["edges_before_reference"][i]["t_us"], listed[i].first);
        EXPECT_EQ(r["edges_before_reference"][i]["definitely_before_reference"], listed[i].second);
    }
}

// start_kind/end_kind as in kind_ok; the window as given.
void expect_intervals(const Capture& c, std::size_t pin, int start_kind, int end_kind, std::optional<std::uint64_t> ws,
                      std::optional<std::uint64_t> we, std::optional<std::uint64_t> min,
                      std::optional<std::uint64_t> max, json r) {
    // Changes have an index of at least 1, so 0 can mean that no interval is open.
    std::size_t open = 0;  // sample index of the open interval's start edge
    bool undefined = false;
    std::uint64_t pass = 0, fail = 0, inconclusive = 0;
    std::vector<std::uint64_t> lengths;
    for (std::size_t k = 1; k < c.size(); ++k) {
        const int a = lvl(c[k - 1], pin), b = lvl(c[k], pin);
        if (a == b) continue;
        // Both samples around an edge must lie in the window, so that the edge certainly happened
        // inside it. With ws = 5 and samples at 4 and 6 the edge is skipped here, while the edge
        // report, which looks only at the later sample, counts it.
        if (ws && c[k - 1].time_us < *ws) continue;
        if (we && c[k].time_us > *we) break;
        const bool odd = a > 1 || b > 1;
        // Closing comes before opening because a period starts and ends on the same kind of edge:
        // one edge ends an interval and then begins the next. In the other order the first edge
        // would close itself with length 0.
        if (open) {
            // A z or x at any change after the start makes the interval's verdict inconclusive
            // whatever its length. For a high pulse, levels 0, 1, x, 0, 1, 0 form one such
            // interval, from the first rise to the final fall, since x to 0 is not a falling edge.
            undefined = undefined || odd;
            if (kind_ok(end_kind, a, b)) {
                const std::string verdict =
                    undefined ? "inconclusive"
                              : judge_by_trying(c[open - 1].time_us, c[open].time_us, c[k - 1].time_us, c[k].time_us,
                                                min.value_or(0), max.value_or(kNoMax));
                (verdict == "pass" ? pass : verdict == "fail" ? fail : inconclusive) += 1;
                // Inconclusive intervals count towards the measured minimum and maximum too.
                lengths.push_back(c[k].time_us - c[open].time_us);
                open = 0;
            }
        }
        if (!open && kind_ok(start_kind, a, b)) {
            open = k;
            undefined = false;
        }
    }
    EXPECT_EQ(r["pass"], pass);
    EXPECT_EQ(r["fail"], fail);
    EXPECT_EQ(r["inconclusive"], inconclusive);
    // Failed and inconclusive intervals share the eight places: 6 of one and 5 of the other still
    // give 8 entries.
    EXPECT_EQ(r["flagged"].size(), std::min<std::uint64_t>(8, fail + inconclusive));
    // One failure outweighs any number of inconclusive intervals, and one inconclusive outweighs
    // the passes. An interval still open at the end counts nowhere, so without a completed one the
    // result is not_found.
    const std::string status = fail ? "fail" : inconclusive ? "inconclusive" : pass ? "pass" : "not_found";
    EXPECT_EQ(r["status"], status);
    if (lengths.empty()) {
        EXPECT_TRUE(r["measured_us"].is_null());
    } else {
        EXPECT_EQ(r["measured_us"]["min"], *std::min_element(lengths.begin(), lengths.end()));
        EXPECT_EQ(r["measured_us"]["max"], *std::max_element(lengths.begin(), lengths.end()));
    }
}

void expect_edges_report(const Capture& c, const std::vector<std::size_t>& pins, std::optional<std::uint64_t> ws,
                         std::optional<std::uint64_t> we, int kind, std::uint64_t limit, json r) {
    const std::uint64_t start = ws.value_or(0), end = we.value_or(kNoMax);
    std::vector<std::size_t> window;
    for (std::size_t k = 0; k < c.size(); ++k)
        if (c[k].time_us >= start && c[k].time_us <= end) window.push_back(k);
    EXPECT_EQ(r["window_sample_count"], window.size());
    EXPECT_EQ(r["sample_count"], c.size());
    // Each neighbouring pair in the window with a later second time adds 1, so a window of no
    // samples or one sample has no interval to describe.
    std::uint64_t gaps = 0;
    for (std::size_t i = 1; i < window.size(); ++i) gaps += c[window[i]].time_us > c[window[i - 1]].time_us;
    if (gaps == 0)
        EXPECT_TRUE(r["sample_interval_us"].is_null());
    else
        EXPECT_EQ(r["sample_interval_us"]["intervals"], gaps);
    const char* const text[] = {"0", "1", "z", "x"};
    for (std::size_t i = 0; i < pins.size(); ++i) {
        json s = r["signals"][i];
        std::uint64_t count = 0;
        // The whole capture is scanned rather than `window`, because an edge at the first sample
        // of the window needs the sample before it, and its t_prev_us may then lie before the
        // start.
        for (std::size_t k = 1; k < c.size(); ++k) {
            const int a = lvl(c[k - 1], pins[i]), b = lvl(c[k], pins[i]);
            if (a == b || !kind_ok(kind, a, b) || c[k].time_us < start || c[k].time_us > end) continue;
            // The limit shortens the list but not the count. Five edges with a limit of 2 give
            // edge_count 5, two entries and truncated true; exactly two edges are not truncated.
            if (count < limit) {
                json e = s["edges"][count];
                EXPECT_EQ(e["t_us"], c[k].time_us);
                EXPECT_EQ(e["t_prev_us"], c[k - 1].time_us);
                EXPECT_EQ(e["from"], text[a]);
                EXPECT_EQ(e["to"], text[b]);
            }
            ++count;
        }
        EXPECT_EQ(s["edge_count"], count);
        EXPECT_EQ(s["edges"].size(), std::min(count, limit));
        EXPECT_EQ(s["truncated"], count > limit);
        if (window.empty())
            EXPECT_TRUE(s["final_level"].is_null());
        else
            EXPECT_EQ(s["final_level"], text[lvl(c[window.back()], pins[i])]);
        // The end of the window plays no part here. For the window 5 to 5 with samples at 4 and 6,
        // final_level is null, yet the level at the start is that of the sample at 6.
        std::optional<std::size_t> first;
        for (std::size_t k = 0; k < c.size() && !first; ++k)
            if (c[k].time_us >= start) first = k;
        if (first)
            EXPECT_EQ(s["level_at_window_start"], text[lvl(c[*first], pins[i])]);
        else
            EXPECT_TRUE(s["level_at_window_start"].is_null());
    }
}

// ---- Random captures and requests -------------------------------------------------------------

class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    // n must be at least 1, since n - 1 would wrap for 0.
    std::uint64_t below(std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(engine_); }
    bool chance(int percent) { return below(100) < static_cast<std::uint64_t>(percent); }
    std::optional<std::uint64_t> maybe(std::uint64_t n) { return chance(50) ? std::optional(below(n)) : std::nullopt; }

private:
    // The standard fixes this engine's output but not how the distribution maps it to a range, so
    // one seed can give different captures with another standard library.
    std::mt19937_64 engine_;
};

// Mostly 0 and 1 with some z and x; now and then a sample whose level list stops early.
Capture random_capture(Random& rnd, std::size_t pins) {
    Capture c;
    // From 0 to 29 samples, so empty and single-sample captures come up as well.
    const std::size_t n = rnd.below(30);
    std::uint64_t t = rnd.below(10);
    std::vector<std::uint8_t> levels(pins, 0);
    for (std::size_t k = 0; k < n; ++k) {
        for (auto& level : levels) {
            // A level is redrawn in about 30 of 100 cases and otherwise held, which gives runs of
            // steady samples. The redraw may pick the same level again.
            if (rnd.chance(30)) level = rnd.chance(85) ? static_cast<std::uint8_t>(rnd.below(2)) : static_cast<std::uint8_t>(2 + rnd.below(2));
        }
        model::HistorySample s;
        s.index = k;
        s.time_us = t;
        s.levels = model::to_pin_codes(levels);
        // The new length is always below the pin count, and `lvl` reads the missing pins as x.
        // `levels` keeps its full length, so the next sample can bring them back and make a second
        // change.
        if (rnd.chance(5)) s.levels.resize(rnd.below(pins));
        // The oracle does not read the drives, so a report that let them influence a verdict would
        // disagree with it.
        if (rnd.chance(50))
            for (std::size_t p = 0; p < pins; ++p) s.drives.push_back(static_cast<std::uint8_t>(rnd.below(4)));
        c.push_back(std::move(s));
        // Times rise strictly, by 1 to 4. The oracle depends on this to treat index order as time
        // order, and the short gaps keep a judgement to at most 25 pairs.
        t += 1 + rnd.below(4);
    }
    return c;
}

Ref random_ref(Random& rnd, std::size_t pins, std::uint64_t span) {
    // Inside braces the draws run from left to right, so the sequence for a given seed does not
    // depend on the evaluation order a compiler picks for arguments.
    return Ref{rnd.below(pins), static_cast<int>(rnd.below(3)), 1 + rnd.below(3),
               rnd.chance(30) ? std::optional(rnd.below(span + 1)) : std::nullopt};
}

EdgeRef as_edge_ref(const Ref& ref) {
    // The cast holds only while EdgeKind numbers rising, falling and any as 0, 1 and 2, as
    // `kind_ok` does.
    return EdgeRef{SignalRef::pin(ref.pin), static_cast<EdgeKind>(ref.kind), ref.n, ref.after};
}

// At least one limit, and the maximum not below the minimum.
std::pair<std::optional<std::uint64_t>, std::optional<std::uint64_t>> random_limits(Random& rnd) {
    auto min = rnd.maybe(12);
    auto max = rnd.maybe(20);
    // A check without either limit is refused by validation, so a maximum is drawn when both came
    // out absent.
    if (!min && !max) max = rnd.below(20);
    if (min && max && *max < *min) std::swap(*min, *max);
    return {min, max};
}

TEST(AnalysisOracle, ReportsAgreeWithBruteForceOnRandomCaptures) {
    Random rnd(20261214);
    const auto pins_of = [](std::size_t n) {
        std::vector<model::Pin> pins(n);
        for (std::size_t i = 0; i < n; ++i) pins[i].name = "p" + std::to_string(i);
        return pins;
    };
    for (int round = 0; round < 2000; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::size_t pin_count = 1 + rnd.below(4);
        const auto pins = pins_of(pin_count);
        const Capture c = random_capture(rnd, pin_count);
        // Reaching past the last sample lets windows and `after` bounds fall where nothing is left
        // to find.
        const std::uint64_t span = c.empty() ? 10 : c.back().time_us + 2;

        // Edge report.
        EdgeQuery q;
        // The pins are kept beside the query in the same order for the oracle. The same pin may
        // come up twice, and then each entry must be reported in full.
        std::vector<std::size_t> listed;
        for (std::size_t i = 0, n = 1 + rnd.below(3); i < n; ++i) {
            listed.push_back(rnd.below(pin_count));
            q.signals.push_back(SignalRef::pin(listed.back()));
        }
        q.t_start_us = rnd.maybe(span);
        q.t_end_us = rnd.maybe(span);
        if (q.t_start_us && q.t_end_us && *q.t_end_us < *q.t_start_us) std::swap(*q.t_start_us, *q.t_end_us);
        q.edge = static_cast<EdgeKind>(rnd.below(3));
        // Small limits make truncation frequent with captures this short.
        q.limit = 1 + rnd.below(6);
        auto edges = build_edges_report(pins, c, "oracle", q);
        ASSERT_TRUE(edges.ok());
        expect_edges_report(c, listed, q.t_start_us, q.t_end_us, static_cast<int>(q.edge), q.limit, json::parse(*edges));

        // One check of each kind.
        const Ref from = random_ref(rnd, pin_count, span), to = random_ref(rnd, pin_count, span);
        const auto [dmin, dmax] = random_limits(rnd);
        std::vector<Ref> sequence;
        for (std::size_t i = 0, n = 2 + rnd.below(3); i < n; ++i) sequence.push_back(random_ref(rnd, pin_count, span));
        std::vector<std::size_t> quiet_pins;
        for (std::size_t i = 0, n = 1 + rnd.below(3); i < n; ++i) quiet_pins.push_back(rnd.below(pin_count));
        const Ref reference = random_ref(rnd, pin_count, span);
        const std::size_t pulse_pin = rnd.below(pin_count), period_pin = rnd.below(pin_count);
        const bool high = rnd.chance(50), rising = rnd.chance(50);
        const auto [pmin, pmax] = random_limits(rnd);
        auto ws = rnd.maybe(span), we = rnd.maybe(span);
        if (ws && we && *we < *ws) std::swap(*ws, *we);

        // The order of these five checks fixes the indexes 0 to 4 under which their results are
        // read below.
        std::vector<TimingCheck> checks;
        checks.push_back(DelayCheck{"d", as_edge_ref(from), as_edge_ref(to), dmin, dmax, {}});
        OrderCheck order{"o", {}, {}};
        for (const Ref& ref : sequence) order.sequence.push_back(as_edge_ref(ref));
        checks.push_back(order);
        QuietBeforeCheck quiet{"q", {}, as_edge_ref(reference), {}};
        for (std::size_t pin : quiet_pins) quiet.signals.push_back(SignalRef::pin(pin));
        checks.push_back(quiet);
        checks.push_back(PulseWidthCheck{"w", SignalRef::pin(pulse_pin), high ? PulseLevel::High : PulseLevel::Low,
                                         pmin, pmax, ws, we, {}});
        checks.push_back(PeriodCheck{"p", SignalRef::pin(period_pin), rising ? EdgeKind::Rising : EdgeKind::Falling,
                                     pmin, pmax, ws, we, {}});
        auto timing = run_timing_checks(pins, c, "oracle", checks);
        ASSERT_TRUE(timing.ok()) << timing.error().message();
        const json report = json::parse(*timing);
        expect_delay(c, from, to, dmin, dmax, report["results"][0]);
        expect_order(c, sequence, report["results"][1]);
        expect_quiet(c, quiet_pins, reference, report["results"][2]);
        // A high pulse opens on a rise and closes on a fall, a low one the other way round; the
        // period below uses one kind for both ends.
        expect_intervals(c, pulse_pin, high ? 0 : 1, high ? 1 : 0, ws, we, pmin, pmax, report["results"][3]);
        expect_intervals(c, period_pin, rising ? 0 : 1, rising ? 0 : 1, ws, we, pmin, pmax, report["results"][4]);
        // Expectations do not end the test by themselves, so this stops after the first round that
        // disagrees and keeps its output readable under the round number in the trace.
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace qv::analysis
