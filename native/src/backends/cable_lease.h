#pragma once
// The one owner of the JTAG cable. Whatever shifts bits through the cable takes the lease first,
// naming itself, and holds the token it gets until it is done; dropping the token gives the lease
// back. A take while the cable is held is refused with an error that names the holder. Tokens may
// be dropped on any thread and may outlive the lease, so one can travel with a worker that ends
// by itself.

#include "base/coded_error.h"
#include "base/result.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace qv::backends {

// Who holds the JTAG cable.
enum class CableHolder : std::uint8_t {
    Capture = 0,          // a boundary-scan capture, from its start until it is stopped
    ChainRead = 1,        // a chain identification, until its result is taken
    CpuPackageJob = 2,    // a job of the CPU Boundary I/O package
    CpuWaveform = 3,      // the CPU package's waveform
    McuDebug = 4,         // an MCU debug session through OpenOCD
    HpsRelay = 5,         // the DE1-SoC HPS debug-port relay through quartus_stp
    De1BoardControl = 6,  // a DE1 board-control run through quartus_stp
};

// A refused take. Its kind is the holder at the time, and its sentence names it.
using CableBusyError = base::CodedError<CableHolder>;
std::span<const base::ErrorEntry<CableHolder>> error_entries(CableHolder tag);

namespace detail {
struct CableLeaseSlot {
    static constexpr std::uint8_t kFree = 0xFF;
    std::atomic<std::uint8_t> holder{kFree};
};
}  // namespace detail

// Proof of holding the cable. Move-only; an empty token (default, or moved from) holds nothing.
class CableLeaseToken {
public:
    CableLeaseToken() = default;
    CableLeaseToken(CableLeaseToken&& other) noexcept = default;
    // Gives back what this token held before taking over the other's lease.
    CableLeaseToken& operator=(CableLeaseToken&& other) noexcept;
    CableLeaseToken(const CableLeaseToken&) = delete;
    CableLeaseToken& operator=(const CableLeaseToken&) = delete;
    ~CableLeaseToken() { give_back(); }

    bool held() const { return slot_ != nullptr; }
    // Frees the cable now; a token that holds nothing does nothing.
    void give_back();

private:
    friend class CableLease;
    explicit CableLeaseToken(std::shared_ptr<detail::CableLeaseSlot> slot) : slot_(std::move(slot)) {}

    std::shared_ptr<detail::CableLeaseSlot> slot_;
};

class CableLease {
public:
    CableLease() : slot_(std::make_shared<detail::CableLeaseSlot>()) {}
    CableLease(CableLease&&) noexcept = default;
    CableLease& operator=(CableLease&&) noexcept = default;
    CableLease(const CableLease&) = delete;
    CableLease& operator=(const CableLease&) = delete;

    // Makes `holder` the cable's owner until its token is given back.
    Result<CableLeaseToken, CableBusyError> take(CableHolder holder);
    // Who holds the cable now; nothing while it is free.
    std::optional<CableHolder> holder() const;

private:
    std::shared_ptr<detail::CableLeaseSlot> slot_;
};

}  // namespace qv::backends
