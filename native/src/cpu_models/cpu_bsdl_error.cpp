/*
 * Gives each refusal kind its code and its English sentence. A single constant table holds both;
 * error_entries hands it out as a span, and message and code pick a row by using the kind's number
 * as the index. The table and the enum therefore have to change together: a new kind needs a row
 * at the position of its number.
 */
#include "cpu_models/cpu_bsdl_error.h"

#include <cstddef>

#include "base/error_table.h"

namespace qv::cpu_models {

using K = CpuBsdlError;
// Row i must describe the kind numbered i, counting from 0: DuplicateBoundaryCell is 19 and stands
// in the twentieth row. A row moved or left out would shift the texts of the kinds around it.
// Figures inside the sentences are plain text, so "more than 3,200 observable I/O mappings" does
// not follow kMaxObservableIo when that constant changes. The last sentence opens with the words
// of BoundaryRegisterSyntax and then adds the exact cause.
constexpr base::ErrorEntry<K> kEntries[] = {
    {K::ByteBudgetExceeded, "byte_budget_exceeded", "BSDL exceeds the CPU parser byte budget"},
    {K::EntityNotUnique, "entity_not_unique", "BSDL must contain exactly one well-formed target entity"},
    {K::MissingInstructionLength, "missing_instruction_length", "BSDL is missing an explicit instruction length"},
    {K::InstructionLengthOutOfRange, "instruction_length_out_of_range",
     "BSDL instruction length is outside the safe range"},
    {K::MissingBoundaryLength, "missing_boundary_length", "BSDL is missing an explicit boundary-register length"},
    {K::BoundaryLengthOutOfRange, "boundary_length_out_of_range",
     "BSDL boundary-register length is outside the safe range"},
    {K::MissingSampleInstruction, "missing_sample_instruction",
     "BSDL is missing a SAMPLE or SAMPLE/PRELOAD instruction"},
    {K::SampleOpcodeInvalid, "sample_opcode_invalid",
     "BSDL SAMPLE opcode is not an exact binary instruction-width value"},
    {K::InstructionCaptureInvalid, "instruction_capture_invalid",
     "BSDL INSTRUCTION_CAPTURE is missing or is not an exact instruction-width pattern"},
    {K::CompliancePatternsInvalid, "compliance_patterns_invalid",
     "BSDL COMPLIANCE_PATTERNS ownership or uniqueness is invalid"},
    {K::MissingIdcodeRegister, "missing_idcode_register", "BSDL is missing an IDCODE register declaration"},
    {K::IdcodeRegisterInvalid, "idcode_register_invalid",
     "BSDL IDCODE register is not a safe single-TAP or exact-chain layout"},
    {K::MissingBoundaryRegister, "missing_boundary_register", "BSDL is missing a boundary-register declaration"},
    {K::MissingPortDeclaration, "missing_port_declaration", "BSDL is missing an explicit entity port declaration"},
    {K::PortDeclarationUnsupported, "port_declaration_unsupported",
     "BSDL entity port declaration is not supported by the strict parser"},
    {K::TooManyPortBits, "too_many_port_bits", "BSDL declares more than 6,000 total port bits"},
    {K::BoundaryRegisterSyntax, "boundary_register_syntax",
     "BSDL boundary-register syntax is not supported by the strict parser"},
    {K::BoundarySignalUndeclared, "boundary_signal_undeclared",
     "BSDL boundary-register signal is not present in the declared entity ports"},
    {K::BoundaryCellNonIoPort, "boundary_cell_non_io_port",
     "BSDL boundary-register capture cell targets a non-I/O port role"},
    {K::DuplicateBoundaryCell, "duplicate_boundary_cell", "BSDL contains a duplicate boundary cell"},
    {K::BoundaryCellOutOfRange, "boundary_cell_out_of_range", "BSDL contains a boundary cell outside the declared register"},
    {K::DuplicateObservableIo, "duplicate_observable_io", "BSDL contains a duplicate observable I/O mapping"},
    {K::TooManyObservableIo, "too_many_observable_io", "BSDL contains more than 3,200 observable I/O mappings"},
    {K::ObservableNamesOverBudget, "observable_names_over_budget",
     "BSDL observable names exceed the retained-memory budget"},
    {K::NoObservableCells, "no_observable_cells", "BSDL contains no safe input or observe boundary cells"},
    {K::SingleTargetProfileMismatch, "single_target_profile_mismatch",
     "the single JTAG target does not match the local CPU profile"},
    {K::CompositeProfileOutOfBounds, "composite_profile_out_of_bounds",
     "the CPU composite profile is outside the supported fail-closed composite bounds"},
    {K::ComplianceNotAcknowledged, "compliance_not_acknowledged",
     "the BSDL compliance pattern must be acknowledged before read-only capture"},
    {K::SnapshotLengthMismatch, "snapshot_length_mismatch", "the CPU snapshot length does not match the read-only plan"},
    {K::BoundaryLengthOverListedCells, "boundary_length_over_listed_cells",
     "BSDL boundary-register syntax is not supported by the strict parser: BOUNDARY_LENGTH is over the number of "
     "cells the boundary register lists"},
};
// The parameter has no name because its value is not used; its type alone selects this overload
// among those for other error enums.
std::span<const base::ErrorEntry<K>> error_entries(K) { return base::ordered_entries(kEntries); }

// A direct index without a search or a range check, so the argument must be one of the enum's
// named kinds, 0 to 29. A number outside that range cast to the enum would read past the table.
std::string_view message(CpuBsdlError error) { return error_entries(error)[static_cast<std::size_t>(error)].sentence; }

// Reads the same row as message, so the two cannot disagree about a kind: NoObservableCells is 24
// and gives "no_observable_cells" here and the matching sentence there. The same limit on the
// argument applies.
std::string_view code(CpuBsdlError error) { return error_entries(error)[static_cast<std::size_t>(error)].code; }

}  // namespace qv::cpu_models
