/*
 * Puts failed saves into words: a table gives each kind its stable code and sentence,
 * save_failure_text builds the text to show from an error, and placement_failure picks the kind
 * when a finished file could not be put at its target.
 */
#include "formats/save_error.h"

#include "base/error_table.h"

#include <cerrno>

namespace qv::formats {

using SK = SaveErrorKind;
// Rows follow the enum's values, 0 to 10, so a new kind needs its row at the matching place.
constexpr base::ErrorEntry<SK> kSaveVariants[] = {
    // The same sentence as the capture store's own refusal to collect a rolled-over history.
    {SK::HistoryRolledOver, "history_rolled_over", "The memory-only waveform history rolled over. Use Auto disk cache for complete recordings."},
    {SK::CacheFlushFailed, "cache_flush_failed", "Unable to flush waveform cache: {detail}"},
    {SK::CreateFailed, "create_failed", "Unable to create {detail}"},
    {SK::EncodeFailed, "encode_failed", "Unable to encode compressed waveform recording"},
    {SK::CompressionUnfinished, "compression_unfinished", "Unable to finish waveform compression"},
    {SK::FinishFailed, "finish_failed", "Unable to finish writing {detail}"},
    {SK::WriteFailed, "write_failed", "Unable to write {detail}"},
    {SK::VcdExportEmpty, "vcd_export_empty", "VCD export requires at least one signal and one sample"},
    {SK::WorkerLost, "worker_lost", "Waveform save worker stopped before returning a result."},
    {SK::TargetExists, "target_exists", "{detail} already exists; choose a new file name."},
    {SK::Stopped, "stopped", "The waveform save was stopped before it finished; nothing was saved."},
};
std::span<const base::ErrorEntry<SK>> error_entries(SK) { return base::ordered_entries(kSaveVariants); }

std::string save_failure_text(const SaveError& error) {
    switch (error.kind) {
        case SK::CreateFailed:
        case SK::EncodeFailed:
        case SK::CompressionUnfinished:
        case SK::FinishFailed:
        case SK::WriteFailed:
            // Kinds not listed above leave the cause out. With the cause "No space left on
            // device", EncodeFailed reads "Unable to encode compressed waveform recording: No
            // space left on device".
            if (!error.cause.empty()) return error.message() + ": " + error.cause;
            break;
        default: break;
    }
    return error.message();
}

// EEXIST overrides the caller's kind: write_recording passes FinishFailed and still gets
// TargetExists when the code says so. The cause is kept either way.
SaveError placement_failure(SaveErrorKind otherwise, const std::string& path, int errno_code, std::string cause) {
    return SaveError{errno_code == EEXIST ? SK::TargetExists : otherwise, path, std::move(cause)};
}

}  // namespace qv::formats
