#pragma once
// The CPU package waveform's own bounded store: one row of sample bits per ring slot, with each
// slot's host time and scan number, and per signal its transition count and latest level.
// The CPU waveform worker fills it; the package view, the status document and Clear read it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qv::app {

enum class LaneLevel : std::uint8_t { Low = 0, High = 1, Unknown = 2 };

struct CpuCaptureStore {
    std::vector<std::uint32_t> signal_cells;  // one per signal
    std::size_t row_bytes = 0;
    std::vector<std::uint8_t> sample_bits;    // row_bytes per slot; signal i is bit i%8 of byte i/8
    std::size_t ring_capacity = 0;
    std::size_t ring_head = 0;  // the oldest slot once the ring is full
    std::size_t retained = 0;
    std::vector<std::uint64_t> host_us;       // per slot
    std::vector<std::uint64_t> scan_numbers;  // per slot
    std::vector<std::uint64_t> transitions;   // per signal
    std::vector<std::uint8_t> lane_state;     // per signal: 0 low, 1 high, else unknown
    std::uint64_t received = 0;
    std::uint64_t overwritten = 0;

    std::size_t signal_count() const { return signal_cells.size(); }
    // The ring slot of the k-th oldest retained sample.
    std::size_t slot_of(std::size_t k) const;
    // The level of `signal` in `slot`, or nothing outside the sample buffer.
    std::optional<bool> level(std::size_t slot, std::size_t signal) const;
    std::optional<std::size_t> newest_slot() const;
    std::optional<std::size_t> oldest_slot() const;
    // Bytes held by the buffers' capacities, saturating.
    std::uint64_t memory_bytes() const;
};

// Zero-fills and empties the buffers; every lane's level becomes unknown and its count 0.
void reset_capture_store(CpuCaptureStore& store);

}  // namespace qv::app
