/*
 * Passes each clock through the TAPs in order, the TDO of one being the TDI of the next, and keeps
 * time in picoseconds to limit rounding of the TCK period.
 */
#include "sim_chain.h"

namespace qv::sim {

SimChain::SimChain(const ChainSpec& spec, EventLog* log) : spec_(spec), tdo_stuck_(spec.tdo_stuck) {
    for (std::size_t i = 0; i < spec_.taps.size(); ++i)
        taps_.push_back(std::make_unique<SimTap>(spec_.taps[i], static_cast<int>(i), log));
    set_tck_hz(spec_.nominal_tck_hz);
}

void SimChain::set_tck_hz(std::uint32_t hz) {
    // Zero becomes 1 Hz so that the division is defined; 6 MHz gives 166666 ps.
    tck_hz_ = hz == 0 ? 1 : hz;
    period_ps_ = 1000000000000ull / tck_hz_;
}

bool SimChain::clock(bool tms, bool tdi) {
    // Read before the period is added, so all TAPs see the same start time.
    const std::uint64_t now_us = time_us();
    bool bit = tdi;
    for (auto& tap : taps_) bit = tap->clock(tms, bit, now_us);
    time_ps_ += period_ps_;
    ++clocks_;
    if (taps_.empty()) bit = true;  // nothing drives TDO: the pull-up wins
    if (tdo_stuck_) return *tdo_stuck_ != 0;
    return bit;
}

bool SimChain::tdo() const {
    if (tdo_stuck_) return *tdo_stuck_ != 0;
    return taps_.empty() ? true : taps_.back()->tdo();
}

void SimChain::test_reset() {
    for (auto& tap : taps_) tap->test_reset();
}

}  // namespace qv::sim
