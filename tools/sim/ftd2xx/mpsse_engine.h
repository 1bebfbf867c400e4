#pragma once
// The MPSSE command processor of an FTDI high-speed chip, as far as JTAG needs it: clock
// settings, GPIO bytes, TMS and data shifts with read-back, and the bad-command answer. Commands
// may arrive split over several writes; answers queue up for FT_Read in command order.

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "core/sim_chain.h"

namespace qv::sim {

struct MpsseFaults {
    bool corrupt_bit_reads = false;               // bit-mode reads filled from the bottom
    std::optional<std::uint32_t> max_tck_hz;      // above it TDO reads as ones
    std::optional<std::vector<std::uint8_t>> bad_command_reply;  // in place of FA <opcode>
};

class MpsseEngine {
public:
    // `chain` may be null: nothing attached, TDO floats high.
    MpsseEngine(SimChain* chain, MpsseFaults faults);

    void write(const std::uint8_t* data, std::size_t size);
    std::deque<std::uint8_t>& rx() { return rx_; }
    void discard_pending() { pending_.clear(); }
    void reset();  // power-on settings, empty queues

    // 60 MHz (or 12 MHz with the divide-by-5 prescaler) / ((1 + divisor) * 2).
    std::uint32_t tck_hz() const;
    std::uint16_t divisor() const { return divisor_; }
    bool divide_by_5() const { return divide_by_5_; }
    bool adaptive_clocking() const { return adaptive_; }
    bool three_phase() const { return three_phase_; }
    std::uint8_t low_value() const { return low_value_; }
    std::uint8_t low_direction() const { return low_dir_; }
    std::uint64_t clocks() const { return clocks_; }

private:
    // Runs the command at the front of `pending_`; returns the bytes it used, 0 if incomplete.
    std::size_t execute(std::size_t at);
    bool clock(bool tms, bool tdi);
    void bad_command(std::uint8_t opcode);
    void apply_tck();

    SimChain* chain_;
    MpsseFaults faults_;
    std::vector<std::uint8_t> pending_;
    std::deque<std::uint8_t> rx_;
    std::uint16_t divisor_ = 0;
    bool divide_by_5_ = true;
    bool adaptive_ = false;
    bool three_phase_ = false;
    std::uint8_t low_value_ = 0;
    std::uint8_t low_dir_ = 0;
    std::uint8_t high_value_ = 0;
    std::uint8_t high_dir_ = 0;
    bool tms_ = true;
    bool tdi_ = false;
    std::uint64_t clocks_ = 0;
};

}  // namespace qv::sim
