#pragma once
// One simulated TAP: the controller, an instruction register that captures ...01, and the data
// registers its instruction selects (IDCODE, BYPASS or the boundary register). Clocked one TCK
// at a time; the boundary register captures its pins from the device's generators.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/event_log.h"
#include "core/scenario.h"
#include "core/tap_state.h"

namespace qv::sim {

class SimTap {
public:
    SimTap(const TapSpec& spec, int index, EventLog* log);

    // One rising TCK edge. Returns the TDO level presented during this clock (the register's
    // bit 0 before the shift); outside the shift states TDO floats high.
    bool clock(bool tms, bool tdi, std::uint64_t time_us);

    TapState state() const { return state_; }
    std::uint64_t instruction() const { return instruction_; }
    std::string instruction_name() const;
    std::uint64_t boundary_captures() const { return boundary_captures_; }
    const TapSpec& spec() const { return spec_; }
    // Length of the data register the current instruction selects.
    std::size_t selected_dr_length() const;

    // The boundary register as the next capture would load it (capture index, simulated time).
    std::vector<std::uint8_t> boundary_levels(std::uint64_t capture_index, std::uint64_t time_us) const;

private:
    enum class Register : std::uint8_t { Bypass, Idcode, Boundary };

    Register selected() const;
    std::string register_name(Register r) const;
    void reset();
    void begin_shift(std::vector<std::uint8_t> captured);
    bool shift(bool tdi);
    std::vector<std::uint8_t> shifted_value(std::size_t length) const;
    void enter(TapState next, std::uint64_t time_us);

    TapSpec spec_;
    int index_;
    EventLog* log_;
    TapState state_ = TapState::TestLogicReset;
    std::uint64_t instruction_ = 0;
    bool idcode_after_reset_ = false;  // Test-Logic-Reset selects IDCODE until the next IR update
    std::map<std::uint64_t, std::string> names_;
    std::vector<std::uint8_t> boundary_base_;
    std::uint64_t boundary_captures_ = 0;

    // Shift register: bits captured at Capture-xR, then the bits shifted in at TDI.
    std::vector<std::uint8_t> captured_;
    std::vector<std::uint8_t> shifted_in_;
    std::size_t shift_pos_ = 0;
};

}  // namespace qv::sim
