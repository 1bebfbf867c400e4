/*
 * Turns the raw boundary cells, opcodes and IDCODE patterns of a BSDL file into fields of the
 * device model. apply_boundary_cells indexes the pins by name and number, collects the control
 * cells, records each cell on its pin and last settles directions, so it must run after the port
 * directions are applied. Opcodes are stored under normalized names by insert_instruction_opcode
 * and looked up by find_instruction. Malformed cells and opcodes are skipped, while a bad IDCODE
 * pattern is returned as an error.
 */
#include "formats/bsdl/bsdl_cells.h"

#include "model/acquisition_model.h"
#include "formats/bsdl/bsdl_pins.h"
#include "base/ascii_text.h"
#include "base/unicode_text.h"

#include <array>
#include <charconv>

namespace qv::formats::bsdl {

using base::ascii_lower;
using base::ascii_upper;
using base::trim_unicode_space;

namespace {

bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// An optional '+' and then one or more digits of `base` (2 or 10), within `max`.
template <typename T>
std::optional<T> parse_unsigned(std::string_view text, int base) {
    // std::from_chars accepts no leading plus sign, so it is removed first; a lone "+" then fails
    // as empty.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        // The highest digit follows from the base: '1' for base 2, '9' for base 10.
        if (c < '0' || c > static_cast<char>('0' + base - 1)) return std::nullopt;
    }
    T value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Overflow also ends here: 4294967296 does not fit a 32-bit result and gives nothing, not a
    // wrapped number.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<model::BsrDisabledResult> disabled_result_word(std::string_view word) {
    return model::disabled_result_from_name(base::ascii_upper(base::trim_unicode_space(word)));
}

}  // namespace

std::optional<model::BsrHighImpedanceControl> parse_high_impedance_control(
    std::span<const std::string> fields, const std::unordered_set<std::uint32_t>& control_cells) {
    // Items 4, 5 and 6 are needed. For example BC_1, D0, output3, X, 5, 1 and a known result word
    // give control cell 5 with disable value true, provided 5 is in control_cells.
    if (fields.size() < 7) return std::nullopt;
    const auto control_cell = parse_unsigned<std::uint32_t>(fields[4], 10);
    if (!control_cell) return std::nullopt;
    const std::string_view disable = base::trim_unicode_space(fields[5]);
    if (disable != "0" && disable != "1") return std::nullopt;
    const auto result = disabled_result_word(fields[6]);
    if (!result) return std::nullopt;
    if (!control_cells.contains(*control_cell)) return std::nullopt;
    return model::BsrHighImpedanceControl{*control_cell, disable == "1", *result};
}

void apply_boundary_cells(std::vector<BsdlRawCell> cells, std::vector<model::Pin>& pins) {
    // A cell number beyond the longest register a capture may shift names no real cell.
    std::erase_if(cells, [](const BsdlRawCell& cell) { return cell.number >= model::kMaxRegisterBits; });

    // Every pin's own name first; package numbers only where no name already claims the
    // key, so that a port named like another pin's ball still reaches its own pin.
    std::unordered_map<std::string, std::size_t> pin_index;
    // emplace keeps the first entry for a key, so of two pins with the same normalized name the
    // earlier one gets the cells.
    for (std::size_t i = 0; i < pins.size(); ++i) pin_index.emplace(normalize_bsdl_pin_name(pins[i].name), i);
    for (std::size_t i = 0; i < pins.size(); ++i) pin_index.emplace(normalize_bsdl_pin_name(pins[i].number), i);

    // Collected in a pass of their own, because a drive cell may name a control cell that comes
    // later in the list.
    std::unordered_set<std::uint32_t> control_cells;
    for (const BsdlRawCell& cell : cells) {
        if (cell.fields.size() < 3) continue;
        const std::string function = base::ascii_lower(cell.fields[2]);
        if (contains(function, "control") || contains(function, "disable")) control_cells.insert(cell.number);
    }

    std::vector<bool> captured(pins.size(), false);
    std::vector<bool> driven(pins.size(), false);
    for (const BsdlRawCell& cell : cells) {
        if (cell.fields.size() < 3) continue;
        const std::string& port = cell.fields[1];
        // These cells belong to no package pin.
        if (port == "*" || base::ascii_lower(port) == "internal") continue;
        const std::string function = base::ascii_lower(cell.fields[2]);
        if (contains(function, "internal")) continue;
        const auto found = pin_index.find(normalize_bsdl_pin_name(port));
        if (found == pin_index.end()) continue;
        const std::size_t p = found->second;
        model::Pin& pin = pins[p];
        if (contains(function, "control") || contains(function, "disable")) continue;
        // Functions are matched as substrings, so output2 and output3 both count as output. The
        // order of the tests decides when a function contains more than one of the words.
        if (contains(function, "input") || contains(function, "observe")) {
            captured[p] = true;
            pin.bsr_cell = cell.number;
            pin.bsr_function = function;
        } else if (contains(function, "output")) {
            driven[p] = true;
            pin.bsr_output_cell = cell.number;
            if (auto control = parse_high_impedance_control(cell.fields, control_cells)) pin.bsr_high_impedance = control;
            // A pin with only a drive cell is captured through that cell. A real capture cell wins
            // in either order: with output cell 3 and input cell 4, bsr_cell ends as 4 and
            // bsr_output_cell as 3.
            if (!captured[p]) {
                pin.bsr_cell = cell.number;
                pin.bsr_function = function;
            }
        } else if (contains(function, "bidir")) {
            // One cell both captures and drives, so both cell fields get the same number.
            captured[p] = true;
            driven[p] = true;
            pin.bsr_cell = cell.number;
            pin.bsr_output_cell = cell.number;
            pin.bsr_function = function;
            if (auto control = parse_high_impedance_control(cell.fields, control_cells)) pin.bsr_high_impedance = control;
        }
    }

    for (std::size_t i = 0; i < pins.size(); ++i) {
        model::Pin& pin = pins[i];
        // Only Bidir pins are narrowed or hidden; a direction already decided stays, whatever the
        // cells say. A pin both captured and driven remains Bidir.
        if (pin.direction != model::PinDirection::Bidir) continue;
        if (captured[i] && !driven[i]) pin.direction = model::PinDirection::Input;
        else if (driven[i] && !captured[i]) pin.direction = model::PinDirection::Output;
        if (!pin.bsr_cell) pin.visible = false;
    }
}

// Stores the opcode under the upper-case name and again with each slash replaced by an underscore:
// "extest/a" with "1x01" gives EXTEST/A and EXTEST_A, both 1001. A name inserted again replaces
// the earlier opcode.
void insert_instruction_opcode(BsdlOpcodeTable& table, std::string_view name, std::string_view opcode) {
    const std::string key = base::ascii_upper(base::trim_unicode_space(name));
    std::string bits(base::trim_unicode_space(opcode));
    for (char& c : bits) {
        if (c == 'X' || c == 'x') c = '0';
    }
    table[key] = bits;
    std::string underscored = key;
    for (char& c : underscored) {
        if (c == '/') c = '_';
    }
    table[underscored] = bits;
}

std::optional<model::JtagInstruction> find_instruction(const BsdlOpcodeTable& table,
                                                std::span<const std::string_view> candidates) {
    // The order of candidates is their priority. An opcode that is not binary or overflows 64 bits
    // does not end the search; the next candidate is tried.
    for (const std::string_view candidate : candidates) {
        const auto found = table.find(base::ascii_upper(candidate));
        if (found == table.end()) continue;
        const auto value = parse_unsigned<std::uint64_t>(found->second, 2);
        if (!value) continue;
        // The bit text is kept beside the number because leading zeros carry the opcode's length:
        // 00101 and 101 both have the value 5.
        return model::JtagInstruction{std::string(candidate), found->second, *value};
    }
    return std::nullopt;
}

std::string_view idcode_pattern_error_text(IdcodePatternError error) {
    switch (error) {
        case IdcodePatternError::NotThirtyTwoBits:
            return "Each IDCODE_REGISTER pattern must contain exactly 32 bits using only 0, 1, or X";
        case IdcodePatternError::NoFixedLsb:
            return "Each IDCODE_REGISTER pattern must have a fixed 1 in its least-significant bit";
    }
    // Reached only by a value outside the enumerators.
    return {};
}

Result<model::JtagIdcodePattern, IdcodePatternError> parse_idcode_pattern(std::string_view text) {
    // Any non-ASCII character already fails the character test, so bytes count as characters.
    if (text.size() != 32) return err(IdcodePatternError::NotThirtyTwoBits);
    for (char c : text) {
        if (c != '0' && c != '1' && c != 'x' && c != 'X') return err(IdcodePatternError::NotThirtyTwoBits);
    }
    if (text.back() != '1') return err(IdcodePatternError::NoFixedLsb);
    std::uint32_t value = 0;
    std::uint32_t mask = 0;
    // Each character shifts in one bit; an X adds 0 to both numbers, so value has no bit set
    // outside mask. Four X, 27 zeros and a final 1 give value 0x00000001 and mask 0x0FFFFFFF.
    for (char c : text) {
        value = (value << 1) | (c == '1' ? 1u : 0u);
        mask = (mask << 1) | (c == '0' || c == '1' ? 1u : 0u);
    }
    const auto hex = [](std::uint32_t n) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%08X", n);
        return std::string(buffer);
    };
    return model::JtagIdcodePattern{hex(value), hex(mask)};
}

}  // namespace qv::formats::bsdl
