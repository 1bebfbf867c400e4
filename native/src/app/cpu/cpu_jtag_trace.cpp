/*
 * Keeps a bounded log of JTAG events and gives the text for their fields. Appends go through
 * push_cpu_jtag_event, which drops the oldest entries at capacity and counts them.
 * record_cpu_jtag_events adds one rule for failed runs: the log has to show a Session event that
 * ended the run. Times are microseconds since the trace's origin, and stay 0 while no origin is
 * set.
 */
#include "app/cpu/cpu_jtag_trace.h"

#include "base/saturating.h"

#include <algorithm>
#include <limits>

namespace qv::app {

std::string_view direction_text(CpuJtagDirection direction) {
    switch (direction) {
        case CpuJtagDirection::Tx: return "TX";
        case CpuJtagDirection::Rx: return "RX";
        case CpuJtagDirection::Check: return "CHECK";
        case CpuJtagDirection::State: return "STATE";
    }
    return "STATE";
}

std::string_view result_text(CpuJtagResult result) {
    switch (result) {
        case CpuJtagResult::Started: return "started";
        case CpuJtagResult::Passed: return "passed";
        case CpuJtagResult::Failed: return "failed";
        case CpuJtagResult::Active: return "active";
        case CpuJtagResult::Stopped: return "stopped";
    }
    // A value outside the enum reads as a failure rather than as a success.
    return "failed";
}

std::string_view stage_text(CpuJtagStage stage) {
    switch (stage) {
        case CpuJtagStage::Session: return "Session";
        case CpuJtagStage::AdapterSetup: return "Adapter setup";
        case CpuJtagStage::Idcode: return "IDCODE";
        case CpuJtagStage::IdMatch: return "ID match";
        case CpuJtagStage::TapTopology: return "TAP topology";
        case CpuJtagStage::IrLength: return "IR length";
        case CpuJtagStage::CaptureIr: return "Capture-IR";
        case CpuJtagStage::Sample: return "SAMPLE";
        case CpuJtagStage::Recovery: return "Recovery";
    }
    return "Session";
}

bool is_terminal_session_event(const CpuJtagEvent& event) {
    return event.stage == CpuJtagStage::Session &&
           (event.result == CpuJtagResult::Failed || event.result == CpuJtagResult::Stopped);
}

std::uint64_t trace_time_us(const CpuJtagTrace& trace, std::chrono::steady_clock::time_point now) {
    // A time before the origin would give a negative difference, which the unsigned cast below
    // would turn into a huge number.
    if (!trace.origin || now <= *trace.origin) return 0;
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - *trace.origin).count();
    const auto ns = static_cast<std::uint64_t>(elapsed);
    // Whole seconds and the remainder are converted apart: 2,500,000,000 ns gives 2 * 1,000,000 +
    // 500,000,000 / 1000 = 2,500,000 us.
    return base::sat_add(base::sat_mul(ns / 1'000'000'000, 1'000'000), (ns % 1'000'000'000) / 1000);
}

void push_cpu_jtag_event(CpuJtagTrace& trace, const CpuJtagEvent& event) {
    // Room is made before the push, so the log does not exceed its capacity afterwards.
    while (trace.events.size() >= CPU_JTAG_EVENT_CAPACITY) {
        trace.events.pop_front();
        trace.dropped = base::sat_add(trace.dropped, std::uint64_t{1});
    }
    trace.events.push_back(event);
}

void append_cpu_jtag_events(CpuJtagTrace& trace, std::vector<CpuJtagEvent> events) {
    for (const CpuJtagEvent& event : events) push_cpu_jtag_event(trace, event);
}

void record_cpu_jtag_events(CpuJtagTrace& trace, std::vector<CpuJtagEvent> events, bool failed,
                            std::chrono::steady_clock::time_point now) {
    if (!failed) return append_cpu_jtag_events(trace, std::move(events));
    // Looked up before the append, which may push an older closing event out of the log.
    const bool ring_closed = std::ranges::any_of(trace.events, is_terminal_session_event);
    // In a failed run, a Session that reports itself stopped is recorded as failed, so the log
    // agrees with the outcome.
    for (CpuJtagEvent& event : events) {
        if (event.stage == CpuJtagStage::Session && event.result == CpuJtagResult::Stopped) event.result = CpuJtagResult::Failed;
    }
    // Checked while the list is still whole: the next call moves it away, and a list longer than
    // the capacity would lose its first events.
    const bool list_closed = std::ranges::any_of(events, is_terminal_session_event);
    append_cpu_jtag_events(trace, std::move(events));
    // A closing event is added only if neither the log nor the new list had one, so a failure
    // already recorded is not reported twice.
    if (!ring_closed && !list_closed) {
        push_cpu_jtag_event(trace, {std::nullopt, trace_time_us(trace, now), CpuJtagDirection::State, CpuJtagResult::Failed,
                                    CpuJtagStage::Session});
    }
}

void push_id_match_event(CpuJtagTrace& trace, std::size_t idcode_count, std::chrono::steady_clock::time_point now) {
    // Each IDCODE counts as 32 bits, so 3 of them give 96. Above 134,217,727 IDCODEs the product
    // would not fit in 32 bits, and the largest value is used instead.
    constexpr std::size_t kMaxWhole = std::numeric_limits<std::uint32_t>::max() / 32;
    const std::uint32_t bits = idcode_count > kMaxWhole ? std::numeric_limits<std::uint32_t>::max()
                                                        : static_cast<std::uint32_t>(idcode_count * 32);
    push_cpu_jtag_event(trace, {bits, trace_time_us(trace, now), CpuJtagDirection::Check, CpuJtagResult::Passed, CpuJtagStage::IdMatch});
}

void clear_cpu_jtag_trace(CpuJtagTrace& trace) {
    trace.events.clear();
    trace.events.shrink_to_fit();
    trace.dropped = 0;
    // Without an origin, new events are stamped 0 until one is set again.
    trace.origin.reset();
}

}  // namespace qv::app
