#pragma once
// The waveform evidence report ("quellmar.waveform_evidence.v1"): where the samples came from,
// how they were timed, what activity they show and whether they pass the proof checks.
//
// Every member but `waveform_samples` is built as a value tree; the sample rows, which grow
// with rows x lanes, are written straight from the retained rows by write_waveform_evidence,
// so a long capture never has to fit in memory twice.

#include "activity/activity_log.h"
#include "analysis/evidence/report_header.h"
#include "analysis/validation/proof_checks.h"
#include "backends/adapter_descriptor.h"
#include "backends/chain_report.h"
#include "base/json/json_writer.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::analysis::evidence {

inline constexpr std::size_t kMaxTransitionEvents = 10'000;
inline constexpr std::size_t kEvidenceLogEntries = 50;

struct EvidenceInputs {
    const model::JtagDevice* device = nullptr;
    std::span<const model::HistorySample> rows;
    std::string_view source_label;
    std::uint32_t tck_hz = 0;
    const backends::AdapterDescriptor* adapter = nullptr;  // the connected one, if any
    const backends::ChainScanReport* chain = nullptr;      // the held identification, if any
    double effective_samples_per_second = 0.0;
    bool scan_running = false;
    std::span<const activity::ActivityLogEntry> log;  // oldest first
    std::uint64_t generated_at_unix_ms = 0;
};

// One member of a `waveform_samples` row, in key order: the time, or a lane's level.
struct SampleColumn {
    std::string key;
    bool is_time = false;
    std::size_t pin_index = 0;
};

struct WaveformEvidence {
    nlohmann::json members;  // every top-level member except `waveform_samples`
    std::span<const model::HistorySample> rows;
    std::vector<SampleColumn> sample_columns;
    validation::WaveformValidation validation;
};

// The transition events of the lanes, at most kMaxTransitionEvents; `truncated` is set as soon
// as one event had to be left out.
struct TransitionEvents {
    nlohmann::json events = nlohmann::json::array();
    bool truncated = false;
};
TransitionEvents transition_events(std::span<const validation::Lane> lanes,
                                   std::span<const model::HistorySample> rows, std::size_t limit = kMaxTransitionEvents);

// "fpga_sampler", "generated" or "boundary_scan".
std::string_view capture_mode(std::string_view normalised_source);
std::string_view timestamp_basis(const validation::WaveformValidation& v);
std::string_view source_note(const validation::WaveformValidation& v);

// Never fails. The rows stay borrowed by the result.
WaveformEvidence build_waveform_evidence(const EvidenceInputs& inputs);

// The whole document, keys in byte order at every depth.
void write_waveform_evidence(base::json::JsonWriter& writer, const WaveformEvidence& evidence);

}  // namespace qv::analysis::evidence
