/*
 * Translates the device model's enumerations to and from their JSON names and renders them, with
 * the small records, as debug text. Names sit in tables indexed by the enumerator's numeric value.
 * For directions and disabled results, writing indexes a table and reading searches the same one,
 * so the two stay in step.
 */
#include "model/jtag_device.h"

#include <array>
#include <cstdio>

namespace qv::model {
namespace {

// The order must follow the enumerators' values, and a new enumerator needs an entry here and in
// the debug table, since indexing does no range check.
constexpr std::array<std::string_view, 8> kDirectionNames = {"input", "output", "bidir", "power",
                                                             "clock", "nc",     "gnd",   "z"};
constexpr std::array<std::string_view, 8> kDirectionDebugNames = {"Input", "Output", "Bidir", "Power",
                                                                "Clock", "Nc",     "Gnd",   "Z"};
constexpr std::array<std::string_view, 4> kLogicNames = {"low", "high", "z", "x"};
constexpr std::array<std::string_view, 6> kDisabledNames = {"Z", "WEAK0", "WEAK1", "PULL0", "PULL1", "KEEPER"};
constexpr std::array<std::string_view, 6> kDisabledDebugNames = {"Z", "Weak0", "Weak1", "Pull0", "Pull1", "Keeper"};

// std::to_string would print a bool as 1 or 0.
const char* bool_text(bool b) { return b ? "true" : "false"; }

}  // namespace

std::string_view pin_direction_name(PinDirection direction) {
    return kDirectionNames[static_cast<std::size_t>(direction)];
}

std::string_view logic_state_name(LogicState state) { return kLogicNames[static_cast<std::size_t>(state)]; }

std::string_view disabled_result_name(BsrDisabledResult result) {
    return kDisabledNames[static_cast<std::size_t>(result)];
}

std::optional<PinDirection> pin_direction_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kDirectionNames.size(); ++i) {
        // The position found is the enumerator's value: `bidir` is at 2 and gives the direction
        // numbered 2. The comparison is exact, so `Bidir` finds nothing.
        if (kDirectionNames[i] == name) return static_cast<PinDirection>(i);
    }
    return std::nullopt;
}

std::optional<BsrDisabledResult> disabled_result_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kDisabledNames.size(); ++i) {
        if (kDisabledNames[i] == name) return static_cast<BsrDisabledResult>(i);
    }
    return std::nullopt;
}

bool direction_is_signal(PinDirection direction) {
    // Only the exceptions are listed, so clock and z count as signals, and so will a later
    // enumerator unless it is added here.
    switch (direction) {
        case PinDirection::Power:
        case PinDirection::Nc:
        case PinDirection::Gnd:
            return false;
        default:
            return true;
    }
}

std::string debug_text(PinDirection direction) {
    return std::string(kDirectionDebugNames[static_cast<std::size_t>(direction)]);
}

std::string debug_text(BsrDisabledResult result) {
    return std::string(kDisabledDebugNames[static_cast<std::size_t>(result)]);
}

std::string debug_text(const BsrHighImpedanceControl& control) {
    // Cell 5 with disable value false and result WEAK0 gives BsrHighImpedanceControl {
    // control_cell: 5, disable_value: false, disabled_result: Weak0 }.
    return "BsrHighImpedanceControl { control_cell: " + std::to_string(control.control_cell) +
           ", disable_value: " + bool_text(control.disable_value) +
           ", disabled_result: " + debug_text(control.disabled_result) + " }";
}

std::string debug_text(const JtagInstruction& instruction) {
    return "JtagInstruction { name: " + debug_text(instruction.name) + ", opcode: " + debug_text(instruction.opcode) +
           ", value: " + std::to_string(instruction.value) + " }";
}

std::string debug_text(const JtagIdcodePattern& pattern) {
    return "JtagIdcodePattern { value: " + debug_text(pattern.value) + ", mask: " + debug_text(pattern.mask) + " }";
}

}  // namespace qv::model
