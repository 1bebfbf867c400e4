#pragma once
// The model of one JTAG device: its identity, instruction register, IDCODE acceptance
// rules and package pins with their boundary-register cells. Plain values throughout;
// copying a device copies everything, including the fields never written to files.

#include "base/debug_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::model {

enum class PinDirection : std::uint8_t { Input, Output, Bidir, Power, Clock, Nc, Gnd, Z };

enum class LogicState : std::uint8_t { Low, High, Z, X };

// What a pin shows while its output driver is disabled (the BSDL disable-result words).
enum class BsrDisabledResult : std::uint8_t { Z, Weak0, Weak1, Pull0, Pull1, Keeper };

struct BsrHighImpedanceControl {
    std::uint32_t control_cell = 0;
    bool disable_value = false;  // the control cell value that disables the driver
    BsrDisabledResult disabled_result = BsrDisabledResult::Z;

    friend bool operator==(const BsrHighImpedanceControl&, const BsrHighImpedanceControl&) = default;
};

struct JtagInstruction {
    std::string name;
    std::string opcode;  // '0'/'1' characters, most significant bit first
    std::uint64_t value = 0;

    friend bool operator==(const JtagInstruction&, const JtagInstruction&) = default;
};

struct JtagIdcodePattern {
    std::string value;  // "0x" and eight upper-case hex digits; open bits are 0
    std::string mask;   // 1 for every fixed bit

    friend bool operator==(const JtagIdcodePattern&, const JtagIdcodePattern&) = default;
};

struct Pin {
    std::string id;
    std::string name;
    std::optional<std::string> custom_name;
    std::string number;
    std::string port;
    PinDirection direction = PinDirection::Bidir;
    LogicState value = LogicState::Low;
    std::optional<std::uint32_t> bsr_cell;
    std::optional<std::string> bsr_function;
    std::optional<BsrHighImpedanceControl> bsr_high_impedance;
    std::optional<std::uint32_t> bsr_output_cell;
    bool visible = true;
    std::uint32_t display_order = 0;
    // Level the output cell last drove; run-time only, never in files.
    std::optional<LogicState> drive;

    // The alias when one is set, else the description's name.
    const std::string& display_name() const { return custom_name ? *custom_name : name; }

    friend bool operator==(const Pin&, const Pin&) = default;
};

struct JtagDevice {
    std::string id;
    std::string name;
    std::string manufacturer;
    std::string part_number;
    std::uint32_t ir_length = 0;
    std::optional<std::uint32_t> bsr_length;
    std::vector<Pin> pins;
    std::optional<std::string> idcode;
    std::optional<std::string> idcode_mask;
    std::vector<JtagIdcodePattern> idcode_patterns;
    std::optional<JtagInstruction> sample_instruction;
    std::optional<JtagInstruction> idcode_instruction;
    // True while the SAMPLE instruction came from a workspace file and the user has not
    // confirmed a capture with it. Run-time only, never in files.
    bool sample_needs_review = false;
    // BOUNDARY_LENGTH as written when it is too long for a capture to shift (bsr_length is then
    // absent), so Start Scan can say so. Run-time only, never in files.
    std::optional<std::string> unusable_bsr_length;

    friend bool operator==(const JtagDevice&, const JtagDevice&) = default;
};

// Names as written in JSON.
std::string_view pin_direction_name(PinDirection direction);
std::string_view logic_state_name(LogicState state);
std::string_view disabled_result_name(BsrDisabledResult result);
std::optional<PinDirection> pin_direction_from_name(std::string_view name);
std::optional<BsrDisabledResult> disabled_result_from_name(std::string_view name);

// Pins of these kinds can carry a waveform; power, ground and no-connect cannot.
bool direction_is_signal(PinDirection direction);

// Debug text forms used in report sentences, e.g.
// JtagInstruction { name: "SAMPLE", opcode: "0000000101", value: 5 }.
using base::debug_text;
inline std::string debug_text(std::uint32_t n) { return std::to_string(n); }
std::string debug_text(PinDirection direction);
std::string debug_text(BsrDisabledResult result);
std::string debug_text(const BsrHighImpedanceControl& control);
std::string debug_text(const JtagInstruction& instruction);
std::string debug_text(const JtagIdcodePattern& pattern);

template <typename T>
std::string debug_text(const std::optional<T>& value) {
    return value ? "Some(" + debug_text(*value) + ")" : std::string("None");
}
template <typename T>
std::string debug_text(const std::vector<T>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i != 0) out += ", ";
        out += debug_text(items[i]);
    }
    return out + "]";
}

}  // namespace qv::model