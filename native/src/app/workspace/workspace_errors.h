#pragma once
// What can stop a workspace save or load or a pin configuration import: one fixed sentence per
// kind, the activity log's error line. The cause (system or decoder text) is never shown.

#include "base/coded_error.h"

#include <cstdint>
#include <span>
#include <string>

namespace qv::app {

enum class WorkspaceErrorKind : std::uint8_t {
    WriteFailed = 0,        // detail: path
    ReadFailed = 1,         // detail: path
    InvalidWorkspace = 2,
    UnsupportedSchema = 3,  // detail: schema
    NoDevices = 4,
    InvalidPinConfig = 5,
    UnsupportedPinConfigSchema = 6,  // detail: schema
    PinConfigEmpty = 7,
};

std::span<const base::ErrorEntry<WorkspaceErrorKind>> error_entries(WorkspaceErrorKind);

using WorkspaceError = base::CodedError<WorkspaceErrorKind>;

// What the status line says after a refused load or import: a read names the system's reason
// (a missing file, a folder, a file over the size limit), the others their sentence.
std::string failure_reason(const WorkspaceError& error);

}  // namespace qv::app
