// The CPU package's JTAG trace ring: its bound and drop count, how a failed worker's steps close
// the attempt, the UI-thread events' stamps, and the failure sentences of the CPU tasks.
#include "app/cpu/cpu_jtag_trace.h"
#include "app/cpu/cpu_validation_outcome.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv::app {
namespace {

using Clock = std::chrono::steady_clock;
using D = CpuJtagDirection;
using R = CpuJtagResult;
using S = CpuJtagStage;

// The number goes into time_us, so a test can tell from the stamp which events are still in the
// ring.
CpuJtagEvent numbered(std::uint64_t n) { return {std::nullopt, n, D::Tx, R::Passed, S::Sample}; }

std::vector<CpuJtagEvent> numbered_list(std::uint64_t from, std::uint64_t count) {
    std::vector<CpuJtagEvent> list;
    for (std::uint64_t i = 0; i < count; ++i) list.push_back(numbered(from + i));
    return list;
}

TEST(CpuJtagTrace, RingKeepsTheNewest128AndCountsWhatItPushedOut) {
    struct Case {
        const char* what;
        std::uint64_t pushed_one_by_one;
        std::uint64_t appended_as_list;
        // Total minus 128, or 0 when all fit: 100 pushed and 50 appended make 150, so 22 are
        // pushed out and the ring holds numbers 22 to 149.
        std::uint64_t dropped;
    } cases[] = {
        {"128 fit", 128, 0, 0},
        {"the 129th pushes the first out", 129, 0, 1},
        {"200 pushed", 200, 0, 72},
        {"a list of 300 on an empty ring", 0, 300, 172},
        {"a list on a part-filled ring", 100, 50, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CpuJtagTrace trace;
        for (std::uint64_t i = 0; i < c.pushed_one_by_one; ++i) push_cpu_jtag_event(trace, numbered(i));
        // The list carries on the numbering of the pushes, so the stamps run from 0 to total - 1
        // across both ways of adding, and the loop below can expect dropped + i at each place.
        append_cpu_jtag_events(trace, numbered_list(c.pushed_one_by_one, c.appended_as_list));
        const std::uint64_t total = c.pushed_one_by_one + c.appended_as_list;
        ASSERT_EQ(trace.events.size(), std::min<std::uint64_t>(total, 128));
        EXPECT_EQ(trace.dropped, c.dropped);
        // Oldest first, in the order added.
        for (std::size_t i = 0; i < trace.events.size(); ++i) EXPECT_EQ(trace.events[i].time_us, c.dropped + i);
    }
}

TEST(CpuJtagTrace, DropCountSaturatesAndClearEmptiesEverythingTogether) {
    CpuJtagTrace trace;
    // Exactly full, so the next push has to drop one. With the counter then set to its maximum, a
    // plain increment would wrap it to 0.
    for (int i = 0; i < 128; ++i) push_cpu_jtag_event(trace, numbered(i));
    trace.dropped = std::numeric_limits<std::uint64_t>::max();
    push_cpu_jtag_event(trace, numbered(1000));
    EXPECT_EQ(trace.dropped, std::numeric_limits<std::uint64_t>::max());

    // A new trace has no origin, so one is set here; otherwise the check after the clear would
    // prove nothing.
    trace.origin = Clock::now();
    clear_cpu_jtag_trace(trace);
    EXPECT_TRUE(trace.events.empty());
    EXPECT_EQ(trace.dropped, 0u);
    EXPECT_FALSE(trace.origin);
}

TEST(CpuJtagTrace, AFailedWorkerLeavesExactlyOneClosedAttempt) {
    // Time 0 because the traces here have no origin, for which trace_time_us gives 0. A State
    // event at the Session stage, Failed or Stopped, closes an attempt; step below is neither and
    // leaves it open.
    const CpuJtagEvent closing{std::nullopt, 0, D::State, R::Failed, S::Session};
    const CpuJtagEvent reported_stop{std::nullopt, 7, D::State, R::Stopped, S::Session};
    const CpuJtagEvent earlier_failure{std::nullopt, 3, D::State, R::Failed, S::Session};
    const CpuJtagEvent step{32, 5, D::Rx, R::Passed, S::Idcode};
    // ring is what the trace holds before the worker's events come, list is what the worker hands
    // over. On failure a Stopped in the list turns to Failed and keeps its stamp 7, a Failed
    // already in the ring counts as the close, and with both empty one is added.
    struct Case {
        const char* what;
        std::vector<CpuJtagEvent> ring;
        std::vector<CpuJtagEvent> list;
        bool failed;
        std::vector<CpuJtagEvent> expected;
    } cases[] = {
        {"nothing recorded: one closing event", {}, {}, true, {closing}},
        {"the worker's own stop reads as failed", {}, {step, reported_stop}, true,
         {step, {std::nullopt, 7, D::State, R::Failed, S::Session}}},
        {"an attempt closed earlier in the ring: only the list", {earlier_failure}, {step}, true, {earlier_failure, step}},
        {"normal end: the list unchanged", {}, {step, reported_stop}, false, {step, reported_stop}},
        {"normal end of nothing adds nothing", {}, {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CpuJtagTrace trace;
        for (const auto& e : c.ring) push_cpu_jtag_event(trace, e);
        record_cpu_jtag_events(trace, c.list, c.failed, Clock::now());
        EXPECT_EQ(std::vector<CpuJtagEvent>(trace.events.begin(), trace.events.end()), c.expected);
    }
}

TEST(CpuJtagTrace, UiThreadEventsAreStampedFromTheOrigin) {
    const Clock::time_point now = Clock::now();
    CpuJtagTrace trace;
    EXPECT_EQ(trace_time_us(trace, now), 0u);  // no origin
    // The difference is 2,000,345.999 µs, cut down to 2,000,345 rather than rounded.
    trace.origin = now - std::chrono::seconds(2) - std::chrono::nanoseconds(345'999);
    EXPECT_EQ(trace_time_us(trace, now), 2'000'345u);
    // The difference would be negative; the stamp is held at 0 instead of wrapping to a huge
    // unsigned value.
    trace.origin = now + std::chrono::seconds(1);
    EXPECT_EQ(trace_time_us(trace, now), 0u);  // an origin in the future

    trace.origin = now - std::chrono::milliseconds(5);
    push_id_match_event(trace, 2, now);
    // 134,217,728 IDs at 32 bits are exactly 2^32, one more than the field holds, so bits stops at
    // 4,294,967,295 where a wrap would give 0.
    push_id_match_event(trace, 134'217'728, now);  // 32 bits each would pass 2^32 - 1
    ASSERT_EQ(trace.events.size(), 2u);
    EXPECT_EQ(trace.events[0], (CpuJtagEvent{64, 5000, D::Check, R::Passed, S::IdMatch}));
    EXPECT_EQ(trace.events[1].bits, std::numeric_limits<std::uint32_t>::max());
}

TEST(CpuValidationOutcome, EachFailureHasItsSentence) {
    // The false passed below picks the English text. TapCountMismatch gets two different numbers,
    // so a swap of the profile's and the chain's count would show.
    const std::pair<CpuValidationOutcome, const char*> cases[] = {
        {cpu_outcome::UnsupportedBackend{}, "Only direct FTDI/Lattice MPSSE is supported; this backend did not run a CPU capture."},
        {cpu_outcome::ChainReadFailed{}, "Reading the JTAG chain failed; nothing was saved."},
        {cpu_outcome::TapCountMismatch{2, 3}, "JTAG TAP count mismatch: the profile has 2, the chain has 3; stopped."},
        {cpu_outcome::InvalidIdentity{}, "The JTAG device identity data is invalid; stopped."},
        {cpu_outcome::ProfileMismatch{}, "The profile does not match the target; stopped."},
        {cpu_outcome::SnapshotFailed{}, "Single snapshot failed; the profile and data were discarded."},
        {cpu_outcome::SnapshotDecodeFailed{}, "Snapshot decoding failed; the profile and data were discarded."},
        {cpu_outcome::TaskStopped{}, "The CPU validation task stopped unexpectedly; disconnected and discarded the data."},
    };
    for (const auto& [outcome, text] : cases) EXPECT_EQ(cpu_validation_outcome_message(false, outcome), text);
}

}  // namespace
}  // namespace qv::app
