#pragma once
// Why the strict CPU BSDL reader refused a text: one kind per broken rule, each with one fixed
// English sentence. A kind carries no detail, so the error is a single byte to copy and compare.

#include <cstdint>
#include <span>
#include <string_view>

#include "base/coded_error.h"

namespace qv::cpu_models {

enum class CpuBsdlError : std::uint8_t {
    ByteBudgetExceeded = 0,
    EntityNotUnique = 1,
    MissingInstructionLength = 2,
    InstructionLengthOutOfRange = 3,
    MissingBoundaryLength = 4,
    BoundaryLengthOutOfRange = 5,
    MissingSampleInstruction = 6,
    SampleOpcodeInvalid = 7,
    InstructionCaptureInvalid = 8,
    CompliancePatternsInvalid = 9,
    MissingIdcodeRegister = 10,
    IdcodeRegisterInvalid = 11,
    MissingBoundaryRegister = 12,
    MissingPortDeclaration = 13,
    PortDeclarationUnsupported = 14,
    TooManyPortBits = 15,
    BoundaryRegisterSyntax = 16,
    BoundarySignalUndeclared = 17,
    BoundaryCellNonIoPort = 18,
    DuplicateBoundaryCell = 19,
    BoundaryCellOutOfRange = 20,
    DuplicateObservableIo = 21,
    TooManyObservableIo = 22,
    ObservableNamesOverBudget = 23,
    NoObservableCells = 24,
    // Refusals of the CPU hardware operations, which this release does not run.
    SingleTargetProfileMismatch = 25,
    CompositeProfileOutOfBounds = 26,
    ComplianceNotAcknowledged = 27,
    SnapshotLengthMismatch = 28,
    BoundaryLengthOverListedCells = 29,
};

std::span<const base::ErrorEntry<CpuBsdlError>> error_entries(CpuBsdlError);

// The sentence users see, in English even when the window is translated.
std::string_view message(CpuBsdlError error);

// The stable snake_case code of the kind.
std::string_view code(CpuBsdlError error);

}  // namespace qv::cpu_models
