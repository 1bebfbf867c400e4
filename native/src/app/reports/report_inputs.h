#pragma once
// What the proof checks and the report exports read from the application: the retained
// samples, and the I/O demo analysis of the latest capture.

#include "base/result.h"
#include "model/history_sample.h"

#include <nlohmann/json.hpp>

#include <span>
#include <string>
#include <vector>

namespace qv::app {

class MainApp;

// Every retained sample of the current waveform, oldest first, or the cache's read error.
Result<std::vector<model::HistorySample>, std::string> retained_validation_samples(const MainApp& app);

// The demo-design analysis of the latest capture over the given samples.
nlohmann::json io_demo_analysis_of(const MainApp& app, std::span<const model::HistorySample> samples);

// Milliseconds since 1970 now, 0 before 1970.
std::uint64_t report_clock_unix_ms();

}  // namespace qv::app
