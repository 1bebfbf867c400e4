// Any bytes given to the analysis request readers give a request or one message; a request
// that reads and meets its limits runs on a small capture to a report or a refusal.

#include "analysis/edge_query.h"
#include "analysis/edges_report.h"
#include "analysis/timing_check.h"
#include "analysis/timing_report.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace qv;

const std::vector<model::Pin>& fuzz_pins() {
    static const std::vector<model::Pin> pins = [] {
        std::vector<model::Pin> list(4);
        const char* const names[] = {"clk", "rst_n", "data", "EN"};
        for (std::size_t i = 0; i < list.size(); ++i) list[i].name = names[i];
        return list;
    }();
    return pins;
}

// Forty fixed samples, built once and shared by every run, so the same input always meets the same
// capture. The first level alternates, the second rises once at k = 7, and the third changes every
// three samples except where k is 5, 16, 27 or 38, which are Z. The last field is uneven on
// purpose of its formula: 0, 51, 102, 150.
const std::vector<model::HistorySample>& fuzz_samples() {
    static const std::vector<model::HistorySample> samples = [] {
        std::vector<model::HistorySample> list;
        for (std::uint64_t k = 0; k < 40; ++k) {
            const std::uint8_t data = k % 11 == 5 ? model::kLevelZ : static_cast<std::uint8_t>((k / 3) % 2);
            list.push_back(model::HistorySample{{static_cast<std::uint8_t>(k % 2), k >= 7, data}, {}, k, k * 50 + k % 3});
        }
        return list;
    }();
    return samples;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The report's own result is dropped because a refusal is as valid as a report here; only a
    // crash inside the call counts.
    if (auto query = analysis::parse_edge_query_text(text)) {
        (void)analysis::build_edges_report(fuzz_pins(), fuzz_samples(), "fuzz", *query);
    } else if (query.error().empty()) {
        // A refusal without text would leave the caller nothing to show, so it ends the run as a
        // failure.
        std::abort();
    }
    if (auto request = analysis::parse_timing_check_request_text(text)) {
        (void)analysis::run_timing_checks(fuzz_pins(), fuzz_samples(), "fuzz", request->checks);
    } else if (request.error().empty()) {
        std::abort();
    }
    return 0;
}
