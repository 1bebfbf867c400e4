/*
 * Implements the cable's single ownership with one atomic byte that the lease and its token share.
 * Taking swaps the free value for the holder's number, and giving back stores the free value
 * again, so no mutex is needed.
 */
#include "backends/cable_lease.h"

#include "base/error_table.h"

namespace qv::backends {

using Holder = CableHolder;
// The holder itself is the error kind, so each holder needs a row here; the free value has none.
constexpr base::ErrorEntry<Holder> kCableBusyErrors[] = {
    {Holder::Capture, "cable_held_by_capture", "The JTAG cable is in use by a boundary-scan capture."},
    {Holder::ChainRead, "cable_held_by_chain_read", "The JTAG cable is in use by a chain read."},
    {Holder::CpuPackageJob, "cable_held_by_cpu_package_job", "The JTAG cable is in use by a CPU package job."},
    {Holder::CpuWaveform, "cable_held_by_cpu_waveform", "The JTAG cable is in use by the CPU package waveform."},
    {Holder::McuDebug, "cable_held_by_mcu_debug", "The JTAG cable is in use by the MCU debug session."},
    {Holder::HpsRelay, "cable_held_by_hps_relay", "The JTAG cable is in use by the HPS debug-port relay."},
    {Holder::De1BoardControl, "cable_held_by_de1_board_control", "The JTAG cable is in use by DE1 board control."},
};
std::span<const base::ErrorEntry<Holder>> error_entries(Holder) { return base::ordered_entries(kCableBusyErrors); }

CableLeaseToken& CableLeaseToken::operator=(CableLeaseToken&& other) noexcept {
    if (this != &other) {
        // Free the old lease first: overwriting slot_ alone would leave its holder byte set and
        // that cable busy for good.
        give_back();
        slot_ = std::move(other.slot_);
    }
    return *this;
}

void CableLeaseToken::give_back() {
    if (!slot_) return;
    // The release store pairs with the acquire in take(), so the next holder sees what this one
    // wrote before letting go.
    slot_->holder.store(detail::CableLeaseSlot::kFree, std::memory_order_release);
    slot_.reset();
}

Result<CableLeaseToken, CableBusyError> CableLease::take(CableHolder holder) {
    std::uint8_t current = detail::CableLeaseSlot::kFree;
    // On failure the exchange writes the present holder into current, which names it in the error.
    // The strong form matters: a spurious failure would leave kFree there and report a holder that
    // does not exist.
    if (!slot_->holder.compare_exchange_strong(current, static_cast<std::uint8_t>(holder), std::memory_order_acq_rel))
        return err(CableBusyError(static_cast<CableHolder>(current)));
    return CableLeaseToken(slot_);
}

std::optional<CableHolder> CableLease::holder() const {
    const std::uint8_t current = slot_->holder.load(std::memory_order_acquire);
    if (current == detail::CableLeaseSlot::kFree) return std::nullopt;
    return static_cast<CableHolder>(current);
}

}  // namespace qv::backends
