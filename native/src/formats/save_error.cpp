#include "formats/save_error.h"

#include "base/error_table.h"

#include <cerrno>

namespace qv::formats {

using K = SaveErrorKind;
constexpr base::ErrorEntry<K> kVariants[] = {
    // The same sentence as the capture store's own refusal to collect a rolled-over history.
    {K::HistoryRolledOver, "history_rolled_over", "The memory-only waveform history rolled over. Use Auto disk cache for complete recordings."},
    {K::CacheFlushFailed, "cache_flush_failed", "Unable to flush waveform cache: {detail}"},
    {K::CreateFailed, "create_failed", "Unable to create {detail}"},
    {K::EncodeFailed, "encode_failed", "Unable to encode compressed waveform recording"},
    {K::CompressionUnfinished, "compression_unfinished", "Unable to finish waveform compression"},
    {K::FinishFailed, "finish_failed", "Unable to finish writing {detail}"},
    {K::WriteFailed, "write_failed", "Unable to write {detail}"},
    {K::VcdExportEmpty, "vcd_export_empty", "VCD export requires at least one signal and one sample"},
    {K::WorkerLost, "worker_lost", "Waveform save worker stopped before returning a result."},
    {K::TargetExists, "target_exists", "{detail} already exists; choose a new file name."},
    {K::Stopped, "stopped", "The waveform save was stopped before it finished; nothing was saved."},
};
std::span<const base::ErrorEntry<K>> error_entries(K) { return base::ordered_entries(kVariants); }

std::string save_failure_text(const SaveError& error) {
    switch (error.kind) {
        case K::CreateFailed:
        case K::EncodeFailed:
        case K::CompressionUnfinished:
        case K::FinishFailed:
        case K::WriteFailed:
            if (!error.cause.empty()) return error.message() + ": " + error.cause;
            break;
        default: break;
    }
    return error.message();
}

SaveError placement_failure(SaveErrorKind otherwise, const std::string& path, int errno_code, std::string cause) {
    return SaveError{errno_code == EEXIST ? K::TargetExists : otherwise, path, std::move(cause)};
}

}  // namespace qv::formats
