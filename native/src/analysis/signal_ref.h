#pragma once
// How agents name a waveform signal (by pin index or by name) and one edge of it, and how a
// name is found among the selected device's pins.

#include "analysis/analysis_error.h"
#include "base/result.h"
#include "model/jtag_device.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace qv::analysis {

// A pin index (position in the device's pin list) or a name kept exactly as written.
struct SignalRef {
    std::variant<std::uint64_t, std::string> value;

    static SignalRef pin(std::uint64_t index) { return SignalRef{index}; }
    static SignalRef named(std::string name) { return SignalRef{std::move(name)}; }
    friend bool operator==(const SignalRef&, const SignalRef&) = default;
};

enum class EdgeKind : std::uint8_t { Rising, Falling, Any };

// "rising", "falling", "any".
std::string_view edge_kind_name(EdgeKind kind);
// Rising is level code 0 to 1, falling 1 to 0; any is every change.
bool edge_kind_matches(EdgeKind kind, std::uint8_t from, std::uint8_t to);

inline constexpr std::uint64_t kDefaultOccurrence = 1;

struct EdgeRef {
    SignalRef signal;
    EdgeKind edge = EdgeKind::Any;
    std::uint64_t occurrence = kDefaultOccurrence;  // 1-based rank among the counted edges
    std::optional<std::uint64_t> after_us;          // only edges at or after this time count

    friend bool operator==(const EdgeRef&, const EdgeRef&) = default;
};

// The pin index a reference names: an index below the pin count, or the first pin whose
// display name or pin name equals the trimmed name exactly, else ignoring ASCII case.
Result<std::size_t, AnalysisError> resolve_signal_ref(std::span<const model::Pin> pins, const SignalRef& ref);

// "{name or pin_index N} {edge} #{occurrence}", the name untrimmed; for report messages.
std::string describe_edge_ref(const EdgeRef& ref);

}  // namespace qv::analysis
