/*
 * Reads an edge query from JSON and checks its limits as two separate steps. The three parse
 * functions share one record shape, so the same keys and rules apply whichever form the body
 * arrives in. A parsed query is not yet within its limits: check_time_window decides that, and
 * build_edges_report calls it before it looks at any sample.
 */
#include "analysis/edge_query.h"

#include "analysis/request_reading.h"

namespace qv::analysis {
namespace {

constexpr std::size_t kMaxSignals = 64;
constexpr std::uint64_t kMaxEdgeLimit = 10000;

// Each row pairs a key with a function that binds its reader to the matching EdgeQuery field, so a
// new field needs a row here as well as a member in the struct.
constexpr base::json::FieldSpec<EdgeQuery> kKeys[] = {
    {"signals", {}, [](EdgeQuery& q) { return read_signal_refs(&q.signals); }},
    {"t_start_us", {}, [](EdgeQuery& q) { return base::json::read_optional_u64(&q.t_start_us); }},
    {"t_end_us", {}, [](EdgeQuery& q) { return base::json::read_optional_u64(&q.t_end_us); }},
    {"edge", {}, [](EdgeQuery& q) { return read_edge_kind(&q.edge); }},
    {"limit", {}, [](EdgeQuery& q) { return read_unsigned(&q.limit, "usize"); }},
};
constexpr base::json::RecordShape<EdgeQuery> kShape{
    "EdgeQuery", kKeys, 1, 0, 0, base::json::UnknownKeys::Refuse, base::json::Overlong::FewerElementsInArray};

}  // namespace

Result<EdgeQuery, std::string> parse_edge_query(const nlohmann::ordered_json& body) {
    return read_request_record(kShape, body);
}

Result<EdgeQuery, std::string> parse_edge_query(const nlohmann::json& body) {
    return read_request_record(kShape, body);
}

Result<EdgeQuery, std::string> parse_edge_query_text(std::string_view body) {
    return read_request_record(kShape, body);
}

std::optional<AnalysisError> check_time_window(const EdgeQuery& query) {
    if (query.signals.empty() || query.signals.size() > kMaxSignals)
        return AnalysisError(AnalysisErrorKind::EdgeQuerySignalCount);
    if (query.limit == 0 || query.limit > kMaxEdgeLimit) return AnalysisError(AnalysisErrorKind::EdgeQueryLimit);
    // Order matters only when both ends are given, as an absent end leaves that side open. Equal
    // ends are accepted: 500 to 500 selects the samples taken at exactly 500.
    if (query.t_start_us && query.t_end_us && *query.t_end_us < *query.t_start_us)
        return AnalysisError(AnalysisErrorKind::EdgeQueryWindowOrder);
    return std::nullopt;
}

}  // namespace qv::analysis
