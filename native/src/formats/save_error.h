#pragma once
// Why a waveform save or export failed: a kind with a stable code and one fixed sentence,
// the kind's detail where it has one, and a cause (operating-system or cache text) that is
// kept for diagnostics and never shown.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/coded_error.h"

namespace qv::formats {

enum class SaveErrorKind : std::uint8_t {
    HistoryRolledOver = 0,
    CacheFlushFailed = 1,         // detail: the cache's own text
    CreateFailed = 2,             // detail: path
    EncodeFailed = 3,
    CompressionUnfinished = 4,
    FinishFailed = 5,             // detail: path
    WriteFailed = 6,              // detail: path
    VcdExportEmpty = 7,
    WorkerLost = 8,
    TargetExists = 9,             // detail: path; only for writes that must create a new file
    Stopped = 10,                 // the program's end stopped it
};

// Every kind's code and sentence, in the kind's order.
std::span<const base::ErrorEntry<SaveErrorKind>> error_entries(SaveErrorKind tag);

using SaveError = base::CodedError<SaveErrorKind>;

// The text the log and the agent show: the sentence, and for a failure of the file system (a
// missing or read-only folder, a full disk) the system's reason after a colon.
std::string save_failure_text(const SaveError& error);

// A write that could not put its finished file in place: TargetExists when the write had to
// create a new file and something got there first, else `otherwise` with the path as detail.
SaveError placement_failure(SaveErrorKind otherwise, const std::string& path, int errno_code, std::string cause);

}  // namespace qv::formats
