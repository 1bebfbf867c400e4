/*
 * Turns a capture into the evidence report in two stages. build_waveform_evidence runs the proof
 * checks, picks the digital lanes, scans them for level changes and gathers every small member
 * into one JSON object, while the sample rows stay a borrowed span next to a list of columns.
 * write_waveform_evidence then streams that object and renders the rows in their sorted place
 * among the keys. The caller must keep the rows alive and unchanged until the writing is done.
 */
#include "analysis/evidence/waveform_evidence.h"

#include "analysis/evidence/device_summary.h"
#include "analysis/validation/validation_json.h"
#include "base/json/json_tree.h"

#include <algorithm>
#include <map>

namespace qv::analysis::evidence {

namespace {

using nlohmann::json;
using validation::float_or_null;
using validation::WaveformValidation;

// Restates the validation result as capture facts. The mode and the timestamp basis are each
// computed once and written under two keys, so the paired members cannot disagree; the same holds
// for the two signal counts.
json capture_json(const WaveformValidation& v, const EvidenceInputs& in) {
    const std::string_view mode = capture_mode(v.source);
    const std::string_view basis = timestamp_basis(v);
    // The count is one condition of the stable claim and is reported by itself, so a reader can
    // tell a capture that was too short from one that failed on timing.
    const bool enough = v.sample_count >= validation::kProofMinSampleCount;
    return {{"display_sample_rate_hz", float_or_null(in.effective_samples_per_second)},
            {"duration_ms", float_or_null(v.duration_ms)},
            {"exported_signal_count", v.signal_count},
            {"hardware_timestamped", v.hardware_timestamped},
            {"rate_basis", "retained_waveform_timestamps"},
            {"sample_count", v.sample_count},
            {"selected_capture_mode", mode},
            {"selected_signal_count", v.signal_count},
            {"source", v.source},
            {"source_note", source_note(v)},
            {"stable_le_1ms_eligible", v.stable_le_1ms_eligible},
            {"stable_le_1ms_hardware_claim", v.stable_le_1ms_hardware_claim},
            {"stable_le_1ms_min_sample_count", validation::kProofMinSampleCount},
            {"stable_le_1ms_sample_count_met", enough},
            {"state", in.scan_running ? "recording" : "captured"},
            {"timestamp_source", basis},
            {"timing_basis", basis},
            {"timing_mode", v.hardware_timestamped ? "hardware_ticks" : "host_timestamps"},
            {"waveform_capture_mode", mode}};
}

// The shared summary knows nothing of lanes, so the count is added to the object it returns.
json managed_device_json(const model::JtagDevice& d, std::uint64_t lanes) {
    json device = device_summary_json(d);
    device["visible_waveform_pin_count"] = lanes;
    return device;
}

// A missing adapter or chain shows as null instead of dropping the member, which keeps the set of
// keys the same in each report. The device has no such fallback: it is dereferenced, so it must be
// set.
json board_json(const EvidenceInputs& in, std::uint64_t lanes) {
    return {{"adapter", in.adapter ? in.adapter->serialize() : json(nullptr)},
            {"interface", in.adapter ? json(in.adapter->name) : json(nullptr)},
            {"jtag_chain", in.chain ? in.chain->serialize() : json(nullptr)},
            {"managed_device", managed_device_json(*in.device, lanes)},
            {"tck_hz", in.tck_hz}};
}

json validation_json(const WaveformValidation& v) {
    return {{"active_lane_count", v.active_lane_count},
            {"average_interval_ms", float_or_null(v.average_interval_ms)},
            {"average_sample_rate_hz", float_or_null(v.average_sample_rate_hz)},
            {"duplicate_interval_count", v.duplicate_interval_count},
            {"invalid_timestamp_count", v.invalid_timestamp_count},
            {"jitter_span_ms", float_or_null(v.jitter_span_ms)},
            {"le_1ms_basis", "max_interval_le_1ms_no_timestamp_errors"},
            {"le_1ms_max_interval_required_ms", 1.0},
            {"le_1ms_min_sample_count", validation::kProofMinSampleCount},
            {"le_1ms_sample_count_met", v.sample_count >= validation::kProofMinSampleCount},
            {"le_1ms_target", v.le_1ms_target_met ? "met" : "not_met"},
            {"logic_activity", v.logic_activity_pass ? "pass" : "needs_review"},
            {"max_interval_ms", float_or_null(v.max_interval_ms)},
            {"min_interval_ms", float_or_null(v.min_interval_ms)},
            {"non_monotonic_count", v.non_monotonic_count},
            {"positive_interval_count", v.positive_interval_count},
            {"timestamp_integrity", v.timestamp_integrity_pass ? "pass" : "needs_review"},
            {"transition_count", v.transition_count}};
}

// The columns of a sample row in key order; lanes with the same key share one column and the
// later lane's level wins.
std::vector<SampleColumn> sample_columns(std::span<const validation::Lane> lanes) {
    // The map does two jobs: it sorts the columns by key in byte order, as the written document
    // needs, and it merges lanes that share a key. The time takes part in the sort like a lane, so
    // it is not necessarily the first column.
    std::map<std::string, SampleColumn> by_key;
    by_key["time_ms"] = {"time_ms", true, 0};
    for (const validation::Lane& lane : lanes) {
        std::string key = validation::lane_key(*lane.pin);
        by_key[key] = {key, false, lane.pin_index};
    }
    std::vector<SampleColumn> columns;
    columns.reserve(by_key.size());
    // The map's own key is const and cannot be moved from, which is why each column carries a
    // second copy of its key.
    for (auto& entry : by_key) columns.push_back(std::move(entry.second));
    return columns;
}

// Binary levels go out as the numbers 0 and 1, the others as strings. A level outside the known
// constants is written as "x", so an unexpected byte never reads as a real logic level.
void write_sample_level(base::json::JsonWriter& writer, std::uint8_t level) {
    switch (level) {
        case model::kLevelLow: writer.u64_value(0); break;
        case model::kLevelHigh: writer.u64_value(1); break;
        case model::kLevelZ: writer.string_value("z"); break;
        default: writer.string_value("x"); break;
    }
}

// Writes one object per row with the same columns in the same order. Nothing is collected here, so
// memory use does not grow with the number of rows.
void write_samples(base::json::JsonWriter& writer, const WaveformEvidence& evidence) {
    writer.begin_array();
    for (const model::HistorySample& row : evidence.rows) {
        // Once the writer has failed, formatting the remaining rows would be wasted work; the
        // array may stay open because the output is lost anyway.
        if (writer.failed()) return;
        writer.begin_object();
        for (const SampleColumn& column : evidence.sample_columns) {
            writer.key(column.key);
            // Microseconds to fractional milliseconds: 1500 becomes 1.5.
            if (column.is_time)
                writer.float_value(static_cast<double>(row.time_us) / 1000.0);
            else
                write_sample_level(writer, validation::lane_level(row, column.pin_index));
        }
        writer.end_object();
    }
    writer.end_array();
}

constexpr std::string_view kSamplesKey = "waveform_samples";

}  // namespace

// Compares with the normalised source names exactly; any other text, an empty one included, counts
// as boundary scan.
std::string_view capture_mode(std::string_view normalised_source) {
    if (normalised_source == "hardware-capture") return "fpga_sampler";
    if (normalised_source == "generated-test") return "generated";
    return "boundary_scan";
}

// The hardware flag is asked before the source name, so hardware timestamps decide the basis
// whatever the source is called.
std::string_view timestamp_basis(const WaveformValidation& v) {
    if (v.hardware_timestamped) return "fpga_sampler_ticks";
    if (v.source == "generated-test") return "generated_microseconds";
    return "host_monotonic_microseconds";
}

// Goes from the strongest statement to the weakest, and the first that holds wins. The claim must
// be tested before the plain hardware flag, or a capture that passed would get the text of a
// failed one.
std::string_view source_note(const WaveformValidation& v) {
    if (v.stable_le_1ms_hardware_claim)
        return "Hardware-timestamped FPGA sampler data passed the full stable <=1 ms proof gate.";
    if (v.hardware_timestamped)
        return "Hardware timestamps are present, but one or more stable <=1 ms proof checks failed.";
    if (v.source == "generated-test")
        return "Generated data validates native UI and export behavior only; it is not hardware evidence.";
    return "Boundary Scan or host timestamps are hardware observation, not stable <=1 ms hardware-timestamp proof.";
}

// Compares each lane with its own last binary level. A lane going 0, z, 1 gives one event from 0
// to 1, stamped with the time of the row that shows the 1. Events come out in row order, and in
// lane order within a row.
TransitionEvents transition_events(std::span<const validation::Lane> lanes,
                                   std::span<const model::HistorySample> rows, std::size_t limit) {
    TransitionEvents out;
    std::vector<std::string> keys;
    keys.reserve(lanes.size());
    for (const validation::Lane& lane : lanes) keys.push_back(validation::lane_key(*lane.pin));
    // Empty until a lane shows its first binary level, which therefore sets the starting point
    // without counting as a change.
    std::vector<std::optional<std::uint8_t>> previous(lanes.size());
    for (const model::HistorySample& row : rows) {
        for (std::size_t i = 0; i < lanes.size(); ++i) {
            const std::uint8_t level = validation::lane_level(row, lanes[i].pin_index);
            if (!validation::is_binary_level(level)) continue;  // z and x keep the previous level
            if (previous[i] && *previous[i] != level) {
                // A full list does not end the scan; later changes just set the flag. Exactly
                // `limit` changes leave it false, one more sets it.
                if (out.events.size() < limit)
                    out.events.push_back({{"from", *previous[i]},
                                          {"signal", keys[i]},
                                          {"time_ms", static_cast<double>(row.time_us) / 1000.0},
                                          {"to", level}});
                else
                    out.truncated = true;
            }
            previous[i] = level;
        }
    }
    return out;
}

// The device must be non-null, as it is dereferenced at once. Validation comes first because the
// board, capture and validation members are all read from its result.
WaveformEvidence build_waveform_evidence(const EvidenceInputs& in) {
    WaveformEvidence out;
    out.validation = validation::evaluate_proof_checks(*in.device, in.rows, in.source_label);
    const WaveformValidation& v = out.validation;
    const std::vector<validation::Lane> lanes = validation::select_digital_signals(in.device->pins);
    // Copies the span, not the samples.
    out.rows = in.rows;
    out.sample_columns = sample_columns(lanes);
    TransitionEvents transitions = transition_events(lanes, in.rows);

    out.members = report_header_json("quellmar.waveform_evidence.v1", in.generated_at_unix_ms, in.log, kEvidenceLogEntries);
    // Merges into the header object, so a name used in both would take the value given here. The
    // object keeps its keys sorted, and write_waveform_evidence depends on that order.
    out.members.update({{"artifact_guidance",
                         {{"csv", "Use CSV export for report/data validation."},
                          {"evidence_json", "Use this file for source, timing, activity, and proof-gate review."},
                          {"vcd", "Use VCD export for logic waveform replay."}}},
                        {"board", board_json(in, v.signal_count)},
                        {"capture", capture_json(v, in)},
                        {"lanes", validation::lane_activity_json(v.lane_stats)},
                        {"pattern_validation", validation::pattern_validation_json(v.pattern)},
                        {"transition_events_truncated", transitions.truncated},
                        {"transitions", std::move(transitions.events)},
                        {"ui_proof_gate", validation::check_summary_json(v.proof_gate)},
                        {"validation", validation_json(v)}});
    return out;
}

// Merges the streamed rows into the sorted members: they go before the first key greater than
// theirs. With the members built above the last key is "validation", which sorts before
// "waveform_samples", so the rows are written after the loop.
void write_waveform_evidence(base::json::JsonWriter& writer, const WaveformEvidence& evidence) {
    writer.begin_object();
    bool samples_written = false;
    for (auto it = evidence.members.cbegin(); it != evidence.members.cend() && !writer.failed(); ++it) {
        if (!samples_written && it.key() > kSamplesKey) {
            writer.key(kSamplesKey);
            write_samples(writer, evidence);
            samples_written = true;
        }
        if (it.key() == kSamplesKey) continue;  // the rows are the document's own
        writer.key(it.key());
        base::json::write_json_tree(writer, *it);
    }
    // Reached when no member sorts after the rows, or when there are no members at all.
    if (!samples_written) {
        writer.key(kSamplesKey);
        write_samples(writer, evidence);
    }
    writer.end_object();
}

}  // namespace qv::analysis::evidence
