#pragma once
// The agent's timing checks: five kinds, each a record of its own, read from a request body
// tagged by "type", and the limits every request must meet before any sample is read.

#include "analysis/analysis_error.h"
#include "analysis/signal_ref.h"
#include "base/result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv::analysis {

enum class PulseLevel : std::uint8_t { High, Low };

// Limits are inclusive; an absent one is no bound. Every optional number keeps 0 apart from absence.
struct DelayCheck {
    std::string id;
    EdgeRef from;
    EdgeRef to;
    std::optional<std::uint64_t> min_us;
    std::optional<std::uint64_t> max_us;
    std::optional<std::string> source;
    friend bool operator==(const DelayCheck&, const DelayCheck&) = default;
};

struct OrderCheck {
    std::string id;
    std::vector<EdgeRef> sequence;
    std::optional<std::string> source;
    friend bool operator==(const OrderCheck&, const OrderCheck&) = default;
};

struct QuietBeforeCheck {
    std::string id;
    std::vector<SignalRef> signals;
    EdgeRef reference;
    std::optional<std::string> source;
    friend bool operator==(const QuietBeforeCheck&, const QuietBeforeCheck&) = default;
};

// Pulse-width and period checks measure one signal's complete intervals within a window;
// `which` names the pulses (high or low) or the edges (rising or falling) that bound them.
template <typename Which>
struct IntervalCheck {
    std::string id;
    SignalRef signal;
    Which which{};
    std::optional<std::uint64_t> min_us;
    std::optional<std::uint64_t> max_us;
    std::optional<std::uint64_t> t_start_us;
    std::optional<std::uint64_t> t_end_us;
    std::optional<std::string> source;
    friend bool operator==(const IntervalCheck&, const IntervalCheck&) = default;
};

using PulseWidthCheck = IntervalCheck<PulseLevel>;  // high by default
using PeriodCheck = IntervalCheck<EdgeKind>;        // rising by default

// In the order of the kinds' names: delay, order, quiet_before, pulse_width, period.
using TimingCheck = std::variant<DelayCheck, OrderCheck, QuietBeforeCheck, PulseWidthCheck, PeriodCheck>;

struct TimingCheckRequest {
    std::vector<TimingCheck> checks;
    friend bool operator==(const TimingCheckRequest&, const TimingCheckRequest&) = default;
};

// "delay", "order", "quiet_before", "pulse_width", "period".
std::string_view check_type_name(const TimingCheck& check);
const std::string& check_id(const TimingCheck& check);
const std::optional<std::string>& check_source(const TimingCheck& check);

// The request, or the JSON reader's message for the first problem met.
Result<TimingCheckRequest, std::string> parse_timing_check_request(const nlohmann::ordered_json& body);
Result<TimingCheckRequest, std::string> parse_timing_check_request(const nlohmann::json& body);
Result<TimingCheckRequest, std::string> parse_timing_check_request_text(std::string_view body);

// Nothing when every limit holds, else the first broken one in list order.
std::optional<AnalysisError> validate_timing_checks(const std::vector<TimingCheck>& checks);

}  // namespace qv::analysis
