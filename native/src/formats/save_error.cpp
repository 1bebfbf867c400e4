#include "formats/save_error.h"

#include <array>

namespace qv::formats {

namespace {

using K = SaveErrorKind;

constexpr std::array<ErrorVariant<SaveErrorKind>, 9> kVariants = {{
    // The same sentence as the capture store's own refusal to collect a rolled-over history.
    {K::HistoryRolledOver, "history_rolled_over",
     "The memory-only waveform history rolled over. Use Auto disk cache for complete recordings."},
    {K::CacheFlushFailed, "cache_flush_failed", "Unable to flush waveform cache: {}"},
    {K::CreateFailed, "create_failed", "Unable to create {}"},
    {K::EncodeFailed, "encode_failed", "Unable to encode compressed waveform recording"},
    {K::CompressionUnfinished, "compression_unfinished", "Unable to finish waveform compression"},
    {K::FinishFailed, "finish_failed", "Unable to finish writing {}"},
    {K::WriteFailed, "write_failed", "Unable to write {}"},
    {K::VcdExportEmpty, "vcd_export_empty", "VCD export requires at least one signal and one sample"},
    {K::WorkerLost, "worker_lost", "Waveform save worker stopped before returning a result."},
}};

constexpr bool listed_in_kind_order() {
    for (std::size_t i = 0; i < kVariants.size(); ++i)
        if (static_cast<std::size_t>(kVariants[i].kind) != i) return false;
    return true;
}
static_assert(listed_in_kind_order(), "one row per kind, in the kind's order");

}  // namespace

std::string SaveError::message() const {
    return fill_error_sentence(kVariants[static_cast<std::size_t>(kind)].sentence, detail);
}

std::string_view SaveError::code() const { return kVariants[static_cast<std::size_t>(kind)].code; }

std::span<const ErrorVariant<SaveErrorKind>> save_error_variants() { return kVariants; }

}  // namespace qv::formats
