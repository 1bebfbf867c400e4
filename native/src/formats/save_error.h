#pragma once
// Why a waveform save or export failed: a kind with a stable code and one fixed sentence,
// the kind's detail where it has one, and a cause (operating-system or cache text) that is
// kept for diagnostics and never shown.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "formats/error_variant.h"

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
};

struct SaveError {
    SaveErrorKind kind = SaveErrorKind::WriteFailed;
    std::string detail;
    std::string cause;

    std::string message() const;    // the text users and the activity log see
    std::string_view code() const;  // e.g. "finish_failed"

    friend bool operator==(const SaveError&, const SaveError&) = default;
};

std::span<const ErrorVariant<SaveErrorKind>> save_error_variants();

}  // namespace qv::formats
