#pragma once
// The text lines of the analysis checks list on the I/O demo checks page: one line per check
// of an analysis document, or its reason when it made no analysis.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace qv::app::view {

// "{id}: {status} — {detail}" per element of analysis.checks; otherwise one line with the
// document's reason, or "No completed capture available.".
std::vector<std::string> analysis_check_lines(const nlohmann::json& document);

}  // namespace qv::app::view
