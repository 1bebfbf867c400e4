#pragma once
// The agent's request for the edges of chosen signals in a time window, how it is read from
// the request body and the limits it must meet before any sample is read.

#include "analysis/analysis_error.h"
#include "analysis/signal_ref.h"
#include "base/result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::analysis {

inline constexpr std::uint64_t kDefaultEdgeLimit = 1000;

struct EdgeQuery {
    std::vector<SignalRef> signals;
    std::optional<std::uint64_t> t_start_us;  // absent: open at the start
    std::optional<std::uint64_t> t_end_us;    // absent: open at the end
    EdgeKind edge = EdgeKind::Any;
    std::uint64_t limit = kDefaultEdgeLimit;  // most edges listed per signal

    friend bool operator==(const EdgeQuery&, const EdgeQuery&) = default;
};

// The query, or the JSON reader's message for the first problem met.
Result<EdgeQuery, std::string> parse_edge_query(const nlohmann::ordered_json& body);
Result<EdgeQuery, std::string> parse_edge_query(const nlohmann::json& body);
// The same from the body's text (read strictly first).
Result<EdgeQuery, std::string> parse_edge_query_text(std::string_view body);

// Nothing when the query meets its limits, else the first broken one.
std::optional<AnalysisError> check_time_window(const EdgeQuery& query);

}  // namespace qv::analysis
