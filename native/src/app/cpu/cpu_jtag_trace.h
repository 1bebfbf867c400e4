#pragma once
// The CPU package's JTAG trace: every step of its attempts, normal and failed, in a ring of the
// newest 128 with a count of the steps pushed out. Events made on the UI thread are stamped
// from the trace's origin; workers' events arrive as lists with stamps of their own.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

namespace qv::app {

enum class CpuJtagDirection : std::uint8_t { Tx, Rx, Check, State };
enum class CpuJtagResult : std::uint8_t { Started, Passed, Failed, Active, Stopped };
enum class CpuJtagStage : std::uint8_t { Session, AdapterSetup, Idcode, IdMatch, TapTopology, IrLength, CaptureIr, Sample, Recovery };

struct CpuJtagEvent {
    std::optional<std::uint32_t> bits;  // absent for steps that move no bits
    std::uint64_t time_us = 0;
    CpuJtagDirection direction = CpuJtagDirection::State;
    CpuJtagResult result = CpuJtagResult::Started;
    CpuJtagStage stage = CpuJtagStage::Session;
    friend bool operator==(const CpuJtagEvent&, const CpuJtagEvent&) = default;
};

inline constexpr std::size_t CPU_JTAG_EVENT_CAPACITY = 128;

std::string_view direction_text(CpuJtagDirection direction);  // "TX", "RX", "CHECK", "STATE"
std::string_view result_text(CpuJtagResult result);           // "started" ... "stopped"
std::string_view stage_text(CpuJtagStage stage);              // "Session" ... "Recovery"

// A Session event that failed or stopped closes an attempt.
bool is_terminal_session_event(const CpuJtagEvent& event);

struct CpuJtagTrace {
    std::deque<CpuJtagEvent> events;  // oldest first, at most 128
    std::uint64_t dropped = 0;        // pushed out since the last clear; saturates
    std::optional<std::chrono::steady_clock::time_point> origin;
};

// Microseconds from the origin to `now`: 0 without an origin or before it, saturating.
std::uint64_t trace_time_us(const CpuJtagTrace& trace, std::chrono::steady_clock::time_point now);

// Appends, pushing the oldest out (and counting it) when the ring is full.
void push_cpu_jtag_event(CpuJtagTrace& trace, const CpuJtagEvent& event);
// A worker's step list, in list order.
void append_cpu_jtag_events(CpuJtagTrace& trace, std::vector<CpuJtagEvent> events);
// A CPU waveform worker's step list. When the worker failed, a reported normal stop of the
// attempt reads as failed, and an attempt that no event closed is closed as failed.
void record_cpu_jtag_events(CpuJtagTrace& trace, std::vector<CpuJtagEvent> events, bool failed,
                            std::chrono::steady_clock::time_point now);
// The IDCODEs read match the paired profile: 32 bits per IDCODE, saturating.
void push_id_match_event(CpuJtagTrace& trace, std::size_t idcode_count, std::chrono::steady_clock::time_point now);
// Empties the ring, the drop count and the origin together.
void clear_cpu_jtag_trace(CpuJtagTrace& trace);

}  // namespace qv::app
