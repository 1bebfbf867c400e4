#pragma once
// How a Start Scan that went on to read the chain ended: the capture started, or the refusal
// that stopped it, as the window showed it and as an agent that asked for the start hears it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "backends/backend_errors.h"

namespace qv::app {

// A refusal of Start Scan: a capture check, or the chain read that failed.
using ScanStartRefusal = std::variant<backends::CaptureStartError, backends::ChainReadError>;

inline std::string_view refusal_code(const ScanStartRefusal& refusal) {
    return std::visit([](const auto& error) { return error.code(); }, refusal);
}

inline std::string refusal_message(const ScanStartRefusal& refusal) {
    return std::visit([](const auto& error) { return error.message(); }, refusal);
}

struct ScanStartEnd {
    std::uint64_t attempt = 0;                // which Start Scan (CaptureController::begin_scan_start)
    std::optional<ScanStartRefusal> refusal;  // nothing: the capture started
};

}  // namespace qv::app
