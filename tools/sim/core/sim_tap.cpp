/*
 * Simulates a TAP one TCK at a time. clock() first does the work of the current state, a capture
 * or a shift, then takes the next state from next_tap_state and calls enter(), which does the work
 * of the update and reset states on arrival. Shifting moves no bits: captured_ followed by
 * shifted_in_ forms one long sequence, and shift_pos_ marks where the register now starts in it.
 * The name of the current instruction decides through selected() which register is captured,
 * updated and logged.
 */
#include "sim_tap.h"

#include <chrono>

namespace qv::sim {

SimTap::SimTap(const TapSpec& spec, int index, EventLog* log) : spec_(spec), index_(index), log_(log) {
    // emplace keeps the first name met for a code; the loop below then overwrites it where a
    // preferred name has the same code, with later list entries winning.
    for (const auto& [name, value] : spec_.opcodes) names_.emplace(value, name);
    // Prefer the standard names where a code has several (SAMPLE over PRELOAD).
    for (const char* preferred : {"SAMPLE", "SAMPLE/PRELOAD", "EXTEST", "IDCODE", "BYPASS"}) {
        auto it = spec_.opcodes.find(preferred);
        if (it != spec_.opcodes.end()) names_[it->second] = it->first;
    }
    if (spec_.arm_debug_port) debug_port_ = std::make_unique<JtagDebugPort>(*spec_.arm_debug_port);
    // Each cell starts at the default level, then the listed control levels replace it. Control
    // cells outside the register are ignored.
    boundary_base_.assign(static_cast<std::size_t>(spec_.boundary_length),
                          static_cast<std::uint8_t>(spec_.default_level ? 1 : 0));
    for (const auto& [cell, level] : spec_.control_levels)
        if (cell >= 0 && cell < spec_.boundary_length) boundary_base_[static_cast<std::size_t>(cell)] = level ? 1 : 0;
    reset();
}

void SimTap::reset() {
    auto id = spec_.opcodes.find("IDCODE");
    // BYPASS must be among the opcodes whenever IDCODE cannot be used, as at() throws if it is
    // missing.
    instruction_ = (spec_.idcode && id != spec_.opcodes.end()) ? id->second : spec_.opcodes.at("BYPASS");
    // A device with an IDCODE but no named opcode still selects it in Test-Logic-Reset.
    idcode_after_reset_ = spec_.idcode.has_value();
}

std::string SimTap::instruction_name() const {
    auto it = names_.find(instruction_);
    return it == names_.end() ? std::string() : it->second;
}

// The reset flag comes first because it outranks the instruction. Unknown codes have an empty name
// and fall through to the one-bit bypass, as do IDCODE without an ID value and the boundary
// instructions without boundary cells.
SimTap::Register SimTap::selected() const {
    if (idcode_after_reset_) return Register::Idcode;
    const std::string name = instruction_name();
    if (name == "IDCODE" && spec_.idcode) return Register::Idcode;
    if ((name == "SAMPLE" || name == "PRELOAD" || name == "SAMPLE/PRELOAD" || name == "EXTEST") &&
        spec_.boundary_length > 0)
        return Register::Boundary;
    if (debug_port_) {
        if (name == "DPACC") return Register::Dpacc;
        if (name == "APACC") return Register::Apacc;
        if (name == "ABORT") return Register::Abort;
    }
    return Register::Bypass;
}

std::size_t SimTap::selected_dr_length() const {
    switch (selected()) {
        case Register::Bypass: return 1;
        case Register::Idcode: return 32;
        case Register::Boundary: return static_cast<std::size_t>(spec_.boundary_length);
        case Register::Dpacc:
        case Register::Apacc:
        case Register::Abort: return jtag_dp::kScanBits;
    }
    return 1;
}

std::string SimTap::register_name(Register r) const {
    switch (r) {
        case Register::Bypass: return "BYPASS";
        case Register::Idcode: return "IDCODE";
        case Register::Boundary: return "BOUNDARY";
        case Register::Dpacc: return "DPACC";
        case Register::Apacc: return "APACC";
        case Register::Abort: return "ABORT";
    }
    return "";
}

// Changes no state, so a caller can preview any capture; clock() is what advances the capture
// count. Each drive overwrites its base level, and its cell number must lie within the boundary
// register because it is used directly as an index.
std::vector<std::uint8_t> SimTap::boundary_levels(std::uint64_t capture_index, std::uint64_t time_us) const {
    std::vector<std::uint8_t> levels = boundary_base_;
    const std::uint64_t host_us = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
    for (const CellDrive& drive : spec_.drives)
        levels[static_cast<std::size_t>(drive.cell)] =
            static_cast<std::uint8_t>(drive.generator.level_at(capture_index, time_us, host_us));
    return levels;
}

// Must run before the first shift of a scan, and with at least one bit, because shift() reads a
// bit before it appends one.
void SimTap::begin_shift(std::vector<std::uint8_t> captured) {
    captured_ = std::move(captured);
    shifted_in_.clear();
    shift_pos_ = 0;
}

bool SimTap::shift(bool tdi) {
    const std::size_t n = captured_.size();
    // Once the captured bits are used up, earlier TDI bits come out, delayed by the register
    // length. In bypass, with a single 0 captured, TDI 1, 0, 1 gives TDO 0, 1, 0.
    const bool out = shift_pos_ < n ? captured_[shift_pos_] != 0 : shifted_in_[shift_pos_ - n] != 0;
    shifted_in_.push_back(tdi ? 1 : 0);
    ++shift_pos_;
    return out;
}

// The register's content after the shifts so far: the last `length` bits of captured + shifted.
std::vector<std::uint8_t> SimTap::shifted_value(std::size_t length) const {
    // With captured bits c0 to c3 and two shifted in, t0 and t1, a length of 4 gives c2, c3, t0,
    // t1. Without shifts the captured value comes back unchanged. The length must not exceed the
    // number of captured bits.
    std::vector<std::uint8_t> value(length, 0);
    const std::size_t n = captured_.size();
    for (std::size_t i = 0; i < length; ++i) {
        const std::size_t k = shift_pos_ + i;
        value[i] = k < n ? captured_[k] : shifted_in_[k - n];
    }
    return value;
}

// An empty result marks a register that does not belong to the debug port, so capture and update
// use it as their test.
std::optional<DpScan> SimTap::dp_scan(Register r) {
    switch (r) {
        case Register::Dpacc: return DpScan::Dpacc;
        case Register::Apacc: return DpScan::Apacc;
        case Register::Abort: return DpScan::Abort;
        default: return std::nullopt;
    }
}

// Shows the bit that the next shift() will return, without moving the position.
bool SimTap::tdo() const {
    if (state_ != TapState::ShiftIr && state_ != TapState::ShiftDr) return true;
    const std::size_t n = captured_.size();
    if (shift_pos_ < n) return captured_[shift_pos_] != 0;
    return shift_pos_ - n < shifted_in_.size() ? shifted_in_[shift_pos_ - n] != 0 : true;
}

// The time is not used on the way into reset, so 0 will do.
void SimTap::test_reset() { enter(TapState::TestLogicReset, 0); }

void SimTap::enter(TapState next, std::uint64_t time_us) {
    if (next == TapState::UpdateIr) {
        const std::size_t len = static_cast<std::size_t>(spec_.ir_length);
        std::vector<std::uint8_t> bits = shifted_value(len);
        std::uint64_t value = 0;
        // The bit shifted in first is the least significant one.
        for (std::size_t i = 0; i < len; ++i) value |= static_cast<std::uint64_t>(bits[i]) << i;
        instruction_ = value;
        // From here on the loaded instruction selects the register, no longer the reset default.
        idcode_after_reset_ = false;
        if (log_) log_->ir_update(IrUpdate{index_, spec_.name, value, instruction_name()});
    } else if (next == TapState::UpdateDr) {
        if (auto scan = dp_scan(selected())) {
            std::uint64_t bits = 0;
            const std::vector<std::uint8_t> value = shifted_value(jtag_dp::kScanBits);
            for (std::size_t i = 0; i < value.size(); ++i) bits |= static_cast<std::uint64_t>(value[i]) << i;
            // selected() returns a debug register only when the port exists, so the pointer is not
            // null here.
            debug_port_->update(*scan, bits, time_us);
        }
        if (log_) {
            DrShift ev;
            ev.tap = index_;
            ev.tap_name = spec_.name;
            ev.register_name = register_name(selected());
            ev.instruction = instruction_name();
            // Counts TDI clocks rather than register bits, so bits passing through to other TAPs
            // are included.
            ev.bit_count = shifted_in_.size();
            for (std::uint8_t b : shifted_in_)
                if (b) ev.all_zero = false;
            ev.tdi_hex = bits_to_hex(shifted_in_);
            log_->dr_shift(std::move(ev));
        }
    } else if (next == TapState::TestLogicReset) {
        reset();
    }
    state_ = next;
}

bool SimTap::clock(bool tms, bool tdi, std::uint64_t time_us) {
    // Ticks on each TCK, whatever the state.
    if (debug_port_) debug_port_->tick();
    bool tdo = true;
    switch (state_) {
        case TapState::CaptureIr: {
            std::vector<std::uint8_t> cap(static_cast<std::size_t>(spec_.ir_length), 0);
            cap[0] = 1;  // IEEE 1149.1: the two least significant bits capture 01
            begin_shift(std::move(cap));
            break;
        }
        case TapState::CaptureDr: {
            const Register r = selected();
            if (r == Register::Idcode) {
                std::vector<std::uint8_t> cap(32);
                for (int i = 0; i < 32; ++i) cap[static_cast<std::size_t>(i)] = (*spec_.idcode >> i) & 1u;
                begin_shift(std::move(cap));
            } else if (r == Register::Boundary) {
                // The count is raised after use, so the first boundary capture has index 0. Other
                // registers leave it alone.
                begin_shift(boundary_levels(boundary_captures_, time_us));
                ++boundary_captures_;
            } else if (auto scan = dp_scan(r)) {
                const std::uint64_t bits = debug_port_->capture(*scan);
                std::vector<std::uint8_t> cap(jtag_dp::kScanBits);
                for (std::size_t i = 0; i < cap.size(); ++i) cap[i] = static_cast<std::uint8_t>((bits >> i) & 1u);
                begin_shift(std::move(cap));
            } else {
                begin_shift(std::vector<std::uint8_t>(1, 0));
            }
            break;
        }
        case TapState::ShiftIr:
        case TapState::ShiftDr:
            // Also runs on the clock whose high TMS leaves the state, so the last bit of a scan
            // travels together with that TMS.
            tdo = shift(tdi);
            break;
        default:
            break;
    }
    const TapState next = next_tap_state(state_, tms);
    // Staying in a shift, pause or idle state needs no entry work, while staying in
    // Test-Logic-Reset repeats the reset.
    if (next != state_ || next == TapState::TestLogicReset) enter(next, time_us);
    return tdo;
}

}  // namespace qv::sim
