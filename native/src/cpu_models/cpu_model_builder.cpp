/*
 * Builds one CPU profile from BSDL text in a fixed sequence that stops at the first error. The
 * text is stripped of comments and masked, the entity found in the masked copy gives the region
 * for the ports, and the attribute values are then taken as views into the unmasked copy. The two
 * lengths among them are passed on to the opcode, capture and boundary parsers. Both working
 * copies must stay alive and unchanged until the last of these parsers has run.
 */
#include "cpu_models/cpu_model_builder.h"

#include <optional>
#include <string>
#include <utility>

#include "cpu_models/boundary_register_map.h"
#include "cpu_models/bsdl_attribute_values.h"
#include "cpu_models/bsdl_entity.h"
#include "cpu_models/bsdl_text_layers.h"
#include "cpu_models/entity_ports.h"
#include "cpu_models/sample_opcode.h"
#include "cpu_models/wipe_on_exit.h"

namespace qv::cpu_models {
namespace {

// All four bounds are inclusive: an instruction length of 2 or 1,024 passes, while 1 or 1,025 is
// out of range.
constexpr std::uint32_t kMinInstructionLength = 2;
constexpr std::uint32_t kMaxInstructionLength = 1'024;
constexpr std::uint32_t kMinBoundaryLength = 1;
constexpr std::uint32_t kMaxBoundaryLength = 1'048'576;

// The attribute values the build reads, as views into the unmasked text.
struct AttributeValues {
    std::uint32_t ir_len = 0;
    std::uint32_t bsr_len = 0;
    std::string_view instruction_opcode;
    // Empty when the statement is absent, which the build accepts; the opcode, IDCODE and boundary
    // views are required.
    std::optional<std::string_view> instruction_capture;
    std::string_view idcode_register;
    // Records only that the statement exists and is well placed; its value is not read.
    bool has_compliance_patterns = false;
    std::string_view boundary_register;
};

// Looks up one attribute; absent is `missing` when given, else accepted.
using Lookup = Result<std::optional<std::string_view>, CpuBsdlError>;

// Keeps three failures apart: a faulty statement passes on the lookup's error, an absent one gives
// `missing`, and a value that is no decimal or lies outside `low` to `high` gives `out_of_range`.
// A BOUNDARY_LENGTH of 0 parses but falls below the minimum of 1.
Result<std::uint32_t, CpuBsdlError> ranged_decimal(const Lookup& found, CpuBsdlError missing, CpuBsdlError out_of_range,
                                                   std::uint32_t low, std::uint32_t high) {
    if (!found) return err(found.error());
    // `*found` is the optional and `**found` the text in it, so this tests for an absent
    // statement.
    if (!*found) return err(missing);
    auto number = parse_bsdl_decimal(**found, out_of_range);
    if (!number) return err(number.error());
    if (*number < low || *number > high) return err(out_of_range);
    return *number;
}

Result<std::string_view, CpuBsdlError> required(const Lookup& found, CpuBsdlError missing) {
    if (!found) return err(found.error());
    if (!*found) return err(missing);
    return **found;
}

// The seven statements in their fixed order, each acted on as soon as it is found.
Result<AttributeValues, CpuBsdlError> read_attributes(std::string_view unmasked, std::string_view masked,
                                                      const BsdlEntity& entity) {
    using E = CpuBsdlError;
    const auto find = [&](std::string_view name, E faulty) {
        return find_bsdl_attribute(unmasked, masked, entity, name, faulty);
    };
    AttributeValues values;
    // The order decides which error is reported when several statements are bad: with both lengths
    // absent, the result is MissingInstructionLength.
    auto ir_len = ranged_decimal(find("INSTRUCTION_LENGTH", E::InstructionLengthOutOfRange),
                                 E::MissingInstructionLength, E::InstructionLengthOutOfRange, kMinInstructionLength,
                                 kMaxInstructionLength);
    if (!ir_len) return err(ir_len.error());
    values.ir_len = *ir_len;
    auto bsr_len = ranged_decimal(find("BOUNDARY_LENGTH", E::BoundaryLengthOutOfRange), E::MissingBoundaryLength,
                                  E::BoundaryLengthOutOfRange, kMinBoundaryLength, kMaxBoundaryLength);
    if (!bsr_len) return err(bsr_len.error());
    values.bsr_len = *bsr_len;
    // An absent statement reads as a missing SAMPLE instruction, a repeated or malformed one as an
    // invalid opcode.
    auto opcodes = required(find("INSTRUCTION_OPCODE", E::SampleOpcodeInvalid), E::MissingSampleInstruction);
    if (!opcodes) return err(opcodes.error());
    values.instruction_opcode = *opcodes;
    auto capture = find("INSTRUCTION_CAPTURE", E::InstructionCaptureInvalid);
    if (!capture) return err(capture.error());
    values.instruction_capture = *capture;
    auto idcode = required(find("IDCODE_REGISTER", E::IdcodeRegisterInvalid), E::MissingIdcodeRegister);
    if (!idcode) return err(idcode.error());
    values.idcode_register = *idcode;
    auto compliance = find("COMPLIANCE_PATTERNS", E::CompliancePatternsInvalid);
    if (!compliance) return err(compliance.error());
    values.has_compliance_patterns = compliance->has_value();
    auto boundary = required(find("BOUNDARY_REGISTER", E::BoundaryRegisterSyntax), E::MissingBoundaryRegister);
    if (!boundary) return err(boundary.error());
    values.boundary_register = *boundary;
    return values;
}

}  // namespace

Result<CpuProfile, CpuBsdlError> build_cpu_model_from_bsdl(std::string_view text) {
    // Checked before any copy is made, which also bounds both working copies: each is at most one
    // byte longer than the input.
    if (text.size() > kMaxCpuBsdlBytes) return err(CpuBsdlError::ByteBudgetExceeded);
    std::string unmasked = strip_bsdl_comments(text);
    // Each guard is declared after the string it refers to, so it is destroyed first, while that
    // string still exists.
    WipeOnExit wipe_unmasked(unmasked);
    auto masked_result = mask_bsdl_literals(unmasked);
    if (!masked_result) return err(masked_result.error());
    std::string masked = std::move(masked_result).value();
    WipeOnExit wipe_masked(masked);

    auto entity = find_bsdl_entity(masked);
    if (!entity) return err(entity.error());
    WipeOnExit wipe_name(entity->name);
    const std::size_t region_size = entity->region_end - entity->region_begin;
    // Both pieces are cut at the same offsets, so a position in one fits the other. The size
    // cannot wrap below zero, because the closing statement is searched for only after the header.
    auto ports = parse_cpu_bsdl_ports(std::string_view(masked).substr(entity->region_begin, region_size),
                                      std::string_view(unmasked).substr(entity->region_begin, region_size));
    if (!ports) return err(ports.error());

    // Runs after the ports, so a bad port declaration is reported before any bad attribute.
    const auto values = read_attributes(unmasked, masked, *entity);
    if (!values) return err(values.error());

    // Filled step by step but returned only at the end; an error returns just its kind, never a
    // partly filled profile.
    CpuProfile profile;
    auto sample = parse_sample_opcode(values->instruction_opcode, values->ir_len);
    if (!sample) return err(sample.error());
    profile.sample_opcode = std::move(sample).value();
    auto capture = parse_instruction_capture(values->instruction_capture, values->ir_len);
    if (!capture) return err(capture.error());
    profile.instruction_capture = std::move(capture).value();
    auto rule = parse_idcode_rule(values->idcode_register);
    if (!rule) return err(rule.error());
    profile.id_rule = std::move(rule).value();
    auto observable = map_boundary_register(values->boundary_register, values->bsr_len, *ports);
    if (!observable) return err(observable.error());
    profile.observable_io = std::move(observable).value();

    // Not moved from, since wipe_name still refers to entity->name.
    profile.entity_name = entity->name;
    profile.port_bits = ports->port_bits;
    profile.ir_len = values->ir_len;
    profile.bsr_len = values->bsr_len;
    profile.has_compliance_patterns = values->has_compliance_patterns;
    return profile;
}

}  // namespace qv::cpu_models
