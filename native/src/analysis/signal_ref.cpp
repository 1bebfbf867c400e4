/*
 * Resolves a signal reference to a pin index, decides whether a level change fits an edge kind,
 * and words a reference for messages. Names are trimmed only for the lookup; the description shows
 * them as written.
 */
#include "analysis/signal_ref.h"

#include "base/ascii_text.h"
#include "base/unicode_text.h"
#include "model/history_sample.h"

namespace qv::analysis {

std::string_view edge_kind_name(EdgeKind kind) {
    switch (kind) {
        case EdgeKind::Rising: return "rising";
        case EdgeKind::Falling: return "falling";
        case EdgeKind::Any: return "any";
    }
    return "any";
}

bool edge_kind_matches(EdgeKind kind, std::uint8_t from, std::uint8_t to) {
    // Both ends must be definite levels: a change from unknown to high is not rising and matches
    // only Any.
    if (kind == EdgeKind::Rising) return from == model::kLevelLow && to == model::kLevelHigh;
    if (kind == EdgeKind::Falling) return from == model::kLevelHigh && to == model::kLevelLow;
    return from != to;
}

Result<std::size_t, AnalysisError> resolve_signal_ref(std::span<const model::Pin> pins, const SignalRef& ref) {
    // An index is only checked against the pin count and never falls through to the name search.
    if (const auto* index = std::get_if<std::uint64_t>(&ref.value)) {
        if (*index < pins.size()) return static_cast<std::size_t>(*index);
        return err(AnalysisError(AnalysisErrorKind::PinIndexOutOfRange, std::to_string(*index)));
    }
    const std::string_view key = base::trim_unicode_space(std::get<std::string>(ref.value));
    // An exact match anywhere beats a case-folded match on an earlier pin.
    for (std::size_t i = 0; i < pins.size(); ++i)
        if (pins[i].display_name() == key || pins[i].name == key) return i;
    // Reached only when no pin matched exactly. If several pins match without regard to case, the
    // lowest index wins.
    for (std::size_t i = 0; i < pins.size(); ++i)
        if (base::equals_ascii_nocase(pins[i].display_name(), key) || base::equals_ascii_nocase(pins[i].name, key))
            return i;
    return err(AnalysisError(AnalysisErrorKind::SignalNotInModel, std::string(key)));
}

std::string describe_edge_ref(const EdgeRef& ref) {
    std::string text;
    if (const auto* index = std::get_if<std::uint64_t>(&ref.signal.value))
        text = "pin_index " + std::to_string(*index);
    else
        text = std::get<std::string>(ref.signal.value);
    text += ' ';
    text += edge_kind_name(ref.edge);
    text += " #" + std::to_string(ref.occurrence);
    return text;
}

}  // namespace qv::analysis
