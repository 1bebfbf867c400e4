/*
 * Finds samples by age in a ring of bit-packed rows, reads single levels from them, and measures
 * and wipes the buffers. Callers turn an age into a slot with slot_of, then pass that slot to
 * level.
 */
#include "app/cpu/cpu_capture_store.h"

#include "base/saturating.h"
#include "platform/zero_fill.h"

namespace qv::app {

// Until the ring is full the oldest sample sits in slot 0, so k is the slot. Once full, counting
// starts at ring_head: with capacity 4 and head 1, k = 0 gives slot 1 and k = 3 wraps to slot 0.
std::size_t CpuCaptureStore::slot_of(std::size_t k) const {
    if (ring_capacity == 0) return k;
    return retained == ring_capacity ? (k + ring_head) % ring_capacity : k % ring_capacity;
}

std::optional<bool> CpuCaptureStore::level(std::size_t slot, std::size_t signal) const {
    const std::size_t byte = slot * row_bytes + signal / 8;
    // Without the row check, a signal past the row's end would read a bit of the next slot. Signal
    // 10 is bit 2 of byte 1 in its row.
    if (signal / 8 >= row_bytes || byte >= sample_bits.size()) return std::nullopt;
    return ((sample_bits[byte] >> (signal % 8)) & 1) != 0;
}

std::optional<std::size_t> CpuCaptureStore::newest_slot() const {
    if (retained == 0) return std::nullopt;
    return slot_of(retained - 1);
}

std::optional<std::size_t> CpuCaptureStore::oldest_slot() const {
    if (retained == 0) return std::nullopt;
    return slot_of(0);
}

std::uint64_t CpuCaptureStore::memory_bytes() const {
    using base::sat_add;
    using base::sat_mul;
    std::uint64_t total = sat_mul(signal_cells.capacity(), 4);
    total = sat_add(total, sample_bits.capacity());
    total = sat_add(total, sat_mul(host_us.capacity(), 8));
    total = sat_add(total, sat_mul(scan_numbers.capacity(), 8));
    total = sat_add(total, sat_mul(transitions.capacity(), 8));
    return sat_add(total, lane_state.capacity());
}

void reset_capture_store(CpuCaptureStore& store) {
    // The contents are overwritten first, because clear() only drops the size and leaves the old
    // bytes in memory.
    platform::zero_fill(store.sample_bits);
    platform::zero_fill(store.host_us);
    platform::zero_fill(store.scan_numbers);
    platform::zero_fill(store.transitions);
    store.sample_bits.clear();
    store.host_us.clear();
    store.scan_numbers.clear();
    // Sized from signal_cells, which is kept along with the row size and capacity.
    store.transitions.assign(store.signal_cells.size(), 0);
    store.lane_state.assign(store.signal_cells.size(), static_cast<std::uint8_t>(LaneLevel::Unknown));
    store.ring_head = 0;
    store.retained = 0;
    store.received = 0;
    store.overwritten = 0;
}

}  // namespace qv::app
