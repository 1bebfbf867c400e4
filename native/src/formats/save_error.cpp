#include "formats/save_error.h"


namespace qv::formats {

namespace {

using K = SaveErrorKind;

constexpr base::ErrorEntry<SaveErrorKind> kVariants[] = {
    // The same sentence as the capture store's own refusal to collect a rolled-over history.
    {K::HistoryRolledOver, "history_rolled_over",
     "The memory-only waveform history rolled over. Use Auto disk cache for complete recordings."},
    {K::CacheFlushFailed, "cache_flush_failed", "Unable to flush waveform cache: {detail}"},
    {K::CreateFailed, "create_failed", "Unable to create {detail}"},
    {K::EncodeFailed, "encode_failed", "Unable to encode compressed waveform recording"},
    {K::CompressionUnfinished, "compression_unfinished", "Unable to finish waveform compression"},
    {K::FinishFailed, "finish_failed", "Unable to finish writing {detail}"},
    {K::WriteFailed, "write_failed", "Unable to write {detail}"},
    {K::VcdExportEmpty, "vcd_export_empty", "VCD export requires at least one signal and one sample"},
    {K::WorkerLost, "worker_lost", "Waveform save worker stopped before returning a result."},
};

static_assert(base::in_kind_order(kVariants), "one row per kind, in the kind's order");

}  // namespace

std::span<const base::ErrorEntry<SaveErrorKind>> error_entries(SaveErrorKind) { return kVariants; }

}  // namespace qv::formats
