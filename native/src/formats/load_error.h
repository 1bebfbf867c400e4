#pragma once
// Why a waveform load failed: a kind with a stable code and one fixed sentence, the kind's
// detail where it has one, and a cause (operating-system, decoder or JSON text) that is kept
// for diagnostics and never shown.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/coded_error.h"

namespace qv::formats {

enum class LoadErrorKind : std::uint8_t {
    FileUnreadable = 0,           // detail: path
    HeaderUnreadable = 1,
    ExpandsBeyondLimit = 2,       // detail: the limit in MiB
    InvalidCompressedRecording = 3,
    LegacyRewindFailed = 4,
    InvalidRecordingJson = 5,
    UnsupportedSchema = 6,        // detail: the schema read
    NoUsableData = 7,
    VcdSizeOutOfRange = 8,
    VcdUnreadable = 9,
    VcdMissingEndDefinitions = 10,
    VcdNoSamples = 11,
    VcdTooManySignals = 12,
    VcdDuplicateIdentifier = 13,
    VcdNoSignals = 14,
    VcdBadTimestamp = 15,
    VcdTimestampsNotMonotonic = 16,
    VcdTimestampTooLarge = 17,
    VcdVectorOrRealValue = 18,
    VcdUnknownIdentifier = 19,
    VcdTimescaleMissingUnit = 20,
    VcdTimescaleInvalid = 21,
    VcdTimescaleMultiplier = 22,
    VcdTimescaleUnit = 23,
    VcdInvalidVar = 24,
    VcdVectorSignal = 25,
    VcdIdentifierInvalid = 26,
    VcdReferenceInvalid = 27,
    VcdOverBudget = 28,
    WorkerLost = 29,
    // Refusals of a load request, before any file is read.
    Busy = 30,
    CaptureRunning = 31,
    PathNotAbsolute = 32,
    FileMissing = 33,             // detail: path
    CpuPackageMissing = 34,
    RecordingOverBudget = 35,
    NotRegularFile = 36,          // detail: path
    FormatNotLoadable = 37,       // detail: the format's name
    CompressedRecordingOverLimit = 38,  // detail: the limit the JSON passed
    RecordingJsonOverLimit = 39,        // detail: the limit the JSON passed
    TooManySignals = 40,
    VcdRefused = 41,              // detail: the VCD reader's sentence
};

// Every kind's code and sentence, in the kind's order.
std::span<const base::ErrorEntry<LoadErrorKind>> error_entries(LoadErrorKind tag);

using LoadError = base::CodedError<LoadErrorKind>;

}  // namespace qv::formats
