/*
 * Supplies the small pieces the check evaluators share when they build a result: status names, the
 * ending for an unobserved edge and the limits object.
 */
#include "analysis/check_evaluation.h"

namespace qv::analysis {

std::string_view check_status_name(CheckStatus status) {
    switch (status) {
        case CheckStatus::Pass: return "pass";
        case CheckStatus::Fail: return "fail";
        case CheckStatus::Inconclusive: return "inconclusive";
        case CheckStatus::NotFound: return "not_found";
    }
    // Reached only by a value outside the four enumerators, since each of them returns above.
    return "not_found";
}

// The outcome is taken by value and returned, so keys a caller wrote earlier, such as a delay
// check's "from", survive beside the new detail.
CheckOutcome edge_not_observed(CheckOutcome outcome, const EdgeRef& ref, std::string_view after) {
    outcome.status = CheckStatus::NotFound;
    outcome.keys.text("detail", describe_edge_ref(ref) + " was not observed" + std::string(after));
    return outcome;
}

std::string limits_json(std::optional<std::uint64_t> min_us, std::optional<std::uint64_t> max_us) {
    return ReportObject().optional_u64("max", max_us).optional_u64("min", min_us).render();
}

}  // namespace qv::analysis
