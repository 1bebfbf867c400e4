#pragma once
// A chain of simulated TAPs sharing TCK and TMS, TDI entering the first and TDO leaving the
// last, with simulated time advancing by one TCK period per clock.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/event_log.h"
#include "core/scenario.h"
#include "core/sim_tap.h"

namespace qv::sim {

class SimChain {
public:
    SimChain(const ChainSpec& spec, EventLog* log);

    // One TCK with the given TMS and TDI; returns the chain's TDO for this clock.
    bool clock(bool tms, bool tdi);
    // The TDO level presented now, before the next rising edge (a bit-banging adapter samples it
    // with TCK low).
    bool tdo() const;
    // TRST asserted: every TAP to Test-Logic-Reset.
    void test_reset();

    void set_tck_hz(std::uint32_t hz);
    std::uint32_t tck_hz() const { return tck_hz_; }
    // Idle time that passes without clocks (tool delays, host gaps).
    void advance_us(std::uint64_t us) { time_ps_ += us * 1000000ull; }
    std::uint64_t time_us() const { return time_ps_ / 1000000ull; }
    std::uint64_t clock_count() const { return clocks_; }

    std::size_t tap_count() const { return taps_.size(); }
    SimTap& tap(std::size_t i) { return *taps_[i]; }
    const SimTap& tap(std::size_t i) const { return *taps_[i]; }
    const ChainSpec& spec() const { return spec_; }

    void set_tdo_stuck(std::optional<int> level) { tdo_stuck_ = level; }

private:
    ChainSpec spec_;
    std::vector<std::unique_ptr<SimTap>> taps_;
    std::optional<int> tdo_stuck_;
    std::uint32_t tck_hz_ = 6000000;
    std::uint64_t period_ps_ = 166667;
    std::uint64_t time_ps_ = 0;
    std::uint64_t clocks_ = 0;
};

}  // namespace qv::sim
