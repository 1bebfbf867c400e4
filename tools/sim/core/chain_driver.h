#pragma once
// Drives a simulated chain the way a vendor tool's JTAG server does: whole IR/DR scans that
// start and end in Run-Test/Idle, either raw over the whole chain or aimed at one device with
// every other device in BYPASS. Used by the fake Quartus and Vivado Tcl commands.

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "core/sim_chain.h"

namespace qv::sim {

using Bits = std::vector<std::uint8_t>;  // one bit per element, element 0 shifted first

class ChainDriver {
public:
    explicit ChainDriver(SimChain& chain) : chain_(chain) {}

    void reset_to_idle();  // Test-Logic-Reset, then Run-Test/Idle
    void idle_clocks(std::uint64_t count);

    Bits scan_ir(const Bits& tdi);  // whole chain
    Bits scan_dr(const Bits& tdi);  // whole chain

    // Loads `value` into device `index` and BYPASS into every other device; returns the
    // device's captured IR bits.
    Result<Bits, std::string> device_ir(std::size_t index, std::uint64_t value);
    // Shifts `tdi` through device `index`'s selected register; returns its captured bits.
    Result<Bits, std::string> device_dr(std::size_t index, const Bits& tdi);

    SimChain& chain() { return chain_; }

private:
    Bits scan(bool ir, const Bits& tdi);
    SimChain& chain_;
};

// Hex text (most significant digit first, optional 0x, '_' ignored) to `bit_count` bits.
Result<Bits, std::string> hex_to_bits(const std::string& hex, std::size_t bit_count);
Bits value_to_bits(std::uint64_t value, std::size_t bit_count);
std::uint64_t bits_to_value(const Bits& bits);

}  // namespace qv::sim
