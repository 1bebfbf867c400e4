#pragma once
// OpenOCD's remote_bitbang protocol over a simulated chain. Every request is one ASCII byte:
// '0'..'7' set TCK, TMS and TDI (bits 2, 1, 0), a rising TCK clocks the chain; 'R' asks for TDO
// and is answered '0' or '1'; 'r'..'u' set TRST and SRST (bits 1, 0; 1 asserts); 'B'/'b' switch
// the blink light; 'Q' ends the connection. Anything else is ignored.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/sim_chain.h"

namespace qv::sim {

class BitbangSession {
public:
    explicit BitbangSession(SimChain& chain) : chain_(chain) {}

    // Runs the requests; returns the answers to the reads among them, in order.
    std::string feed(std::string_view requests);

    bool quit() const { return quit_; }
    std::uint64_t system_resets() const { return system_resets_; }

private:
    SimChain& chain_;
    bool tck_ = false;
    bool trst_ = false;
    bool srst_ = false;
    bool quit_ = false;
    std::uint64_t system_resets_ = 0;
};

}  // namespace qv::sim
