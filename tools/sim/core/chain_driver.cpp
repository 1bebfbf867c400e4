/*
 * Turns whole IR and DR scans into single TMS/TDI clocks on the simulated chain and collects the
 * TDO bits. The per-device calls build one chain-wide bit vector, run it through the same scan
 * routine and cut the target's slice out of the result. Scans assume the chain is in Run-Test/Idle
 * and leave it there, so reset_to_idle comes first when the state is unknown.
 */
#include "chain_driver.h"

#include <cctype>

#include "core/event_log.h"

namespace qv::sim {

void ChainDriver::reset_to_idle() {
    // Five clocks with TMS high reach Test-Logic-Reset from whichever TAP state the chain is in.
    for (int i = 0; i < 5; ++i) chain_.clock(true, true);
    chain_.clock(false, true);
}

void ChainDriver::idle_clocks(std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) chain_.clock(false, true);
}

Bits ChainDriver::scan(bool ir, const Bits& tdi) {
    // From Run-Test/Idle: Select-DR (1), [Select-IR (1)], Capture (0), Shift (0).
    chain_.clock(true, true);
    if (ir) chain_.clock(true, true);
    chain_.clock(false, true);
    chain_.clock(false, true);
    Bits tdo(tdi.size(), 0);
    for (std::size_t i = 0; i < tdi.size(); ++i) {
        const bool last = i + 1 == tdi.size();
        tdo[i] = chain_.clock(last, tdi[i] != 0) ? 1 : 0;  // the last bit leaves with TMS 1: Exit1
    }
    // Shift is left only by a clock with TMS 1. Without this one an empty scan would enter Exit1
    // at the next clock and then Pause, not Update and Run-Test/Idle.
    if (tdi.empty()) chain_.clock(true, true);
    chain_.clock(true, true);   // Update
    chain_.clock(false, true);  // Run-Test/Idle
    return tdo;
}

Bits ChainDriver::scan_ir(const Bits& tdi) { return scan(true, tdi); }
Bits ChainDriver::scan_dr(const Bits& tdi) { return scan(false, tdi); }

Result<Bits, std::string> ChainDriver::device_ir(std::size_t index, std::uint64_t value) {
    if (index >= chain_.tap_count()) return err(std::string("no such device in the chain"));
    Bits tdi;
    std::size_t offset = 0;
    std::size_t target_len = 0;
    // The first bits shifted in travel furthest: they end in the device nearest TDO.
    for (std::size_t t = chain_.tap_count(); t-- > 0;) {
        // Captured bits leave in the order the new ones enter, so one offset serves both
        // directions. With IR lengths 4 and 10 and target 0, device 1 fills bits 0-9 and the
        // answer is bits 10-13.
        const std::size_t len = static_cast<std::size_t>(chain_.tap(t).spec().ir_length);
        const std::uint64_t v = t == index ? value : chain_.tap(t).spec().opcodes.at("BYPASS");
        if (t == index) {
            offset = tdi.size();
            target_len = len;
        }
        Bits bits = value_to_bits(v, len);
        tdi.insert(tdi.end(), bits.begin(), bits.end());
    }
    Bits tdo = scan_ir(tdi);
    return Bits(tdo.begin() + static_cast<std::ptrdiff_t>(offset),
                tdo.begin() + static_cast<std::ptrdiff_t>(offset + target_len));
}

// Load the instructions first, because the padding follows each device's selected register. With
// three devices, target 0 and the others in BYPASS, one bit each for devices 2 and 1 puts the data
// at offset 2. The caller sizes data to the target's register.
Result<Bits, std::string> ChainDriver::device_dr(std::size_t index, const Bits& data) {
    if (index >= chain_.tap_count()) return err(std::string("no such device in the chain"));
    Bits tdi;
    std::size_t offset = 0;
    for (std::size_t t = chain_.tap_count(); t-- > 0;) {
        if (t == index) {
            offset = tdi.size();
            tdi.insert(tdi.end(), data.begin(), data.end());
        } else {
            // Devices outside the target hold whatever register their instruction selects.
            tdi.insert(tdi.end(), chain_.tap(t).selected_dr_length(), 0);
        }
    }
    Bits tdo = scan_dr(tdi);
    return Bits(tdo.begin() + static_cast<std::ptrdiff_t>(offset),
                tdo.begin() + static_cast<std::ptrdiff_t>(offset + data.size()));
}

Result<Bits, std::string> hex_to_bits(const std::string& hex, std::size_t bit_count) {
    std::string digits;
    std::size_t start = 0;
    if (hex.size() >= 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X')) start = 2;
    for (std::size_t i = start; i < hex.size(); ++i) {
        const char c = hex[i];
        if (c == '_') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return err("'" + hex + "' is not a hexadecimal value");
        digits.push_back(c);
    }
    if (digits.empty()) return err("'" + hex + "' is not a hexadecimal value");
    Bits bits(bit_count, 0);
    std::size_t bit = 0;
    // Walks from the last digit so that element 0 is the least significant bit. Short values are
    // padded with zeros, and surplus digits pass only if their bits are 0: for 4 bits, "0F" fits
    // and "1F" is refused.
    for (std::size_t i = digits.size(); i-- > 0;) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(digits[i])));
        const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10;
        for (int b = 0; b < 4; ++b, ++bit) {
            if (bit < bit_count) bits[bit] = (v >> b) & 1;
            else if ((v >> b) & 1) return err("'" + hex + "' has more bits than the register");
        }
    }
    return bits;
}

Bits value_to_bits(std::uint64_t value, std::size_t bit_count) {
    Bits bits(bit_count, 0);
    // Stops at 64 because a wider shift is undefined; elements beyond that stay 0.
    for (std::size_t i = 0; i < bit_count && i < 64; ++i) bits[i] = (value >> i) & 1u;
    return bits;
}

std::uint64_t bits_to_value(const Bits& bits) {
    std::uint64_t v = 0;
    // The cast comes before the shift, which would otherwise be done in int and fail for high
    // bits. Elements past 64 are ignored.
    for (std::size_t i = 0; i < bits.size() && i < 64; ++i) v |= static_cast<std::uint64_t>(bits[i] & 1) << i;
    return v;
}

}  // namespace qv::sim
