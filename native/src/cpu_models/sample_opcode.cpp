/*
 * Extracts the one SAMPLE code from an instruction list and refuses the list if another
 * instruction could be decoded from the same bits. The list is parsed to its end before a code is
 * chosen, so an error after SAMPLE still counts. The parsed entries are views into the joined
 * text, which therefore has to stay alive and unchanged until the result has been built.
 */
#include "cpu_models/sample_opcode.h"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/ascii_text.h"
#include "cpu_models/bsdl_attribute_values.h"
#include "cpu_models/wipe_on_exit.h"

namespace qv::cpu_models {
namespace {

constexpr CpuBsdlError kInvalid = CpuBsdlError::SampleOpcodeInvalid;

// One code of an instruction; an instruction with several codes yields several of these, all with
// the same name.
struct Opcode {
    std::string_view instruction;
    std::string_view code;
};

// Wider than an identifier, so that "SAMPLE/PRELOAD" is taken as one run; is_instruction_name then
// limits where '-' and '/' may stand.
bool is_name_char(char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '_' || c == '-' || c == '/'; }
bool is_opcode_char(char c) { return c == '0' || c == '1' || c == 'X' || c == 'x' || c == '?'; }
bool is_dont_care(char c) { return c == 'X' || c == 'x' || c == '?'; }

// A strict identifier, or the 14-byte SAMPLE-PRELOAD and SAMPLE/PRELOAD spellings.
bool is_instruction_name(std::string_view name) {
    if (is_strict_identifier(name)) return true;
    return name.size() == 14 && base::equals_ascii_nocase(name.substr(0, 6), "SAMPLE") &&
           (name[6] == '-' || name[6] == '/') && base::equals_ascii_nocase(name.substr(7), "PRELOAD");
}

bool is_sample_name(std::string_view name) {
    return base::equals_ascii_nocase(name, "SAMPLE") || base::equals_ascii_nocase(name, "SAMPLE_PRELOAD") ||
           base::equals_ascii_nocase(name, "SAMPLE/PRELOAD") || base::equals_ascii_nocase(name, "SAMPLE-PRELOAD");
}

// Moves `pos` past the run. If the first character does not belong, the result is empty and `pos`
// stays put, which the caller has to check.
std::string_view take_run(std::string_view text, std::size_t& pos, bool (*belongs)(char)) {
    const std::size_t start = pos;
    while (pos < text.size() && belongs(text[pos])) ++pos;
    return text.substr(start, pos - start);
}

// Every opcode of the list in text order, or nothing when the list breaks a rule.
std::optional<std::vector<Opcode>> read_instruction_list(std::string_view text, std::uint32_t ir_len) {
    std::vector<Opcode> opcodes;
    std::unordered_set<std::string> folded_names;
    std::size_t pos = 0;
    // Each turn reads one NAME (code, code, ...) group; the list may end only after a closing
    // parenthesis.
    for (;;) {
        pos = skip_bsdl_space(text, pos);
        const std::string_view name = take_run(text, pos, is_name_char);
        // Names are compared folded, so "Bypass" and "BYPASS" in one list count as a duplicate.
        if (!is_instruction_name(name) || !folded_names.insert(fold_name(name)).second) return std::nullopt;
        pos = skip_bsdl_space(text, pos);
        if (pos >= text.size() || text[pos] != '(') return std::nullopt;
        ++pos;
        for (;;) {
            pos = skip_bsdl_space(text, pos);
            const std::string_view code = take_run(text, pos, is_opcode_char);
            // The exact length matters later: decodes_to indexes the SAMPLE code with the
            // positions of this one.
            if (code.size() != ir_len || opcodes.size() == kMaxInstructionOpcodes) return std::nullopt;
            opcodes.push_back({name, code});
            pos = skip_bsdl_space(text, pos);
            if (pos >= text.size()) return std::nullopt;
            if (text[pos] == ')') break;
            if (text[pos] != ',') return std::nullopt;
            ++pos;
        }
        pos = skip_bsdl_space(text, pos + 1);
        if (pos == text.size()) return opcodes;
        if (text[pos] != ',') return std::nullopt;
        ++pos;
    }
}

// True when every position of `code` equals the SAMPLE opcode's or is a don't-care.
bool decodes_to(std::string_view code, std::string_view sample) {
    for (std::size_t i = 0; i < code.size(); ++i) {
        // With SAMPLE "0101", the code "01X1" matches, while "0111" fails at its third position.
        if (code[i] != sample[i] && !is_dont_care(code[i])) return false;
    }
    return true;
}

}  // namespace

Result<CpuBitVector, CpuBsdlError> parse_sample_opcode(std::string_view value, std::uint32_t ir_len) {
    auto joined = concat_bsdl_strings(value, kMaxInstructionListBytes, kInvalid);
    if (!joined) return err(joined.error());
    // Runs after the return value has been built, so the views into the joined text are still
    // readable in the last statement.
    WipeOnExit wipe(joined.value());
    const auto opcodes = read_instruction_list(joined.value(), ir_len);
    if (!opcodes) return err(kInvalid);

    std::optional<std::string_view> sample;
    for (const Opcode& opcode : *opcodes) {
        if (!is_sample_name(opcode.instruction)) continue;
        if (sample) return err(kInvalid);  // a second SAMPLE code, in one instruction or two
        // A don't-care in SAMPLE itself would leave no single value to load.
        if (opcode.code.find_first_not_of("01") != std::string_view::npos) return err(kInvalid);
        sample = opcode.code;
    }
    if (!sample) return err(CpuBsdlError::MissingSampleInstruction);
    for (const Opcode& opcode : *opcodes) {
        if (is_sample_name(opcode.instruction) || !decodes_to(opcode.code, *sample)) continue;
        // The text must be identical: for SAMPLE "0001", PRELOAD "0001" passes but "000X" is
        // refused, since it also covers "0000".
        const bool preload_alias = base::equals_ascii_nocase(opcode.instruction, "PRELOAD") && opcode.code == *sample;
        if (!preload_alias) return err(kInvalid);
    }
    return pattern_bits(*sample, [](char c) { return c == '1'; });
}

}  // namespace qv::cpu_models
