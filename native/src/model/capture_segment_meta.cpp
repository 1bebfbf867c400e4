/*
 * Turns a segment's provenance into a JSON object, and pulls one text member out of each element
 * of a signal array. The two signal readers share one strict helper and differ in the member they
 * ask for and the sentence they fail with.
 */
#include "model/capture_segment_meta.h"

#include "base/json/json_or_null.h"

#include <nlohmann/json.hpp>

namespace qv::model {

namespace {

const char* outcome_name(AcquisitionOutcome outcome) {
    switch (outcome) {
        case AcquisitionOutcome::NotStarted: return "NOT_STARTED";
        case AcquisitionOutcome::Running: return "RUNNING";
        case AcquisitionOutcome::Completed: return "COMPLETED";
        case AcquisitionOutcome::Interrupted: return "INTERRUPTED";
    }
    // Reached only by a value that is none of the enumerators, such as a cast integer.
    return "NOT_STARTED";
}

// All or nothing: a non-array, a non-object element, or a missing or non-text member fails the
// whole call with the caller's sentence, and the texts gathered so far are dropped. An empty array
// gives an empty list.
Result<std::vector<std::string>, std::string> member_texts(const nlohmann::json& signals, const char* member,
                                                           const char* failure) {
    std::vector<std::string> out;
    if (!signals.is_array()) return err(std::string(failure));
    for (const auto& element : signals) {
        if (!element.is_object()) return err(std::string(failure));
        const auto found = element.find(member);
        if (found == element.end() || !found->is_string()) return err(std::string(failure));
        out.push_back(found->get<std::string>());
    }
    return out;
}

}  // namespace

nlohmann::ordered_json CaptureSegmentMeta::serialize() const {
    // The ordered type keeps insertion order, so the order of the assignments below is the member
    // order of the output.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["completed_end_us"] = base::json::or_null<nlohmann::ordered_json>(completed_end_us);
    out["failure"] = base::json::or_null<nlohmann::ordered_json>(failure);
    out["model_sha256"] = base::json::or_null<nlohmann::ordered_json>(model_sha256);
    out["outcome"] = outcome_name(outcome);
    out["segment_start_us"] = segment_start_us;
    out["segment_started_unix_ms"] = base::json::or_null<nlohmann::ordered_json>(segment_started_unix_ms);
    out["source"] = source;
    return out;
}

Result<std::vector<std::string>, std::string> recording_signal_key(const nlohmann::json& signals) {
    return member_texts(signals, "key", "Missing QM key");
}

Result<std::vector<std::string>, std::string> recording_signal_label(const nlohmann::json& signals) {
    return member_texts(signals, "label", "Missing QM signal label");
}

}  // namespace qv::model
