#pragma once
// One simulated TAP: the controller, an instruction register that captures ...01, and the data
// registers its instruction selects (IDCODE, BYPASS, the boundary register, or the scan registers
// of an ARM debug port). Clocked one TCK at a time; the boundary register captures its pins from
// the device's generators.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/event_log.h"
#include "core/jtag_debug_port.h"
#include "core/scenario.h"
#include "core/tap_state.h"

namespace qv::sim {

class SimTap {
public:
    SimTap(const TapSpec& spec, int index, EventLog* log);

    // One rising TCK edge. Returns the TDO level presented during this clock (the register's
    // bit 0 before the shift); outside the shift states TDO floats high.
    bool clock(bool tms, bool tdi, std::uint64_t time_us);
    // The TDO level presented now, before the next rising edge.
    bool tdo() const;
    // TRST: straight to Test-Logic-Reset.
    void test_reset();

    TapState state() const { return state_; }
    std::uint64_t instruction() const { return instruction_; }
    std::string instruction_name() const;
    std::uint64_t boundary_captures() const { return boundary_captures_; }
    const TapSpec& spec() const { return spec_; }
    // Length of the data register the current instruction selects.
    std::size_t selected_dr_length() const;
    // The debug port behind DPACC/APACC/ABORT; null for a TAP without one.
    JtagDebugPort* debug_port() { return debug_port_.get(); }

    // The boundary register as the next capture would load it (capture index, simulated time).
    std::vector<std::uint8_t> boundary_levels(std::uint64_t capture_index, std::uint64_t time_us) const;

private:
    enum class Register : std::uint8_t { Bypass, Idcode, Boundary, Dpacc, Apacc, Abort };

    Register selected() const;
    // The debug-port scan a register stands for (selected only when the TAP has a debug port).
    static std::optional<DpScan> dp_scan(Register r);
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
    std::unique_ptr<JtagDebugPort> debug_port_;
    std::uint64_t boundary_captures_ = 0;

    // Shift register: bits captured at Capture-xR, then the bits shifted in at TDI.
    std::vector<std::uint8_t> captured_;
    std::vector<std::uint8_t> shifted_in_;
    std::size_t shift_pos_ = 0;
};

}  // namespace qv::sim
