/*
 * Picks the pin a software trigger watches, looks for its edge in newly kept scans and turns a hit
 * into a window position and display text. All of it works on a SoftwareTrigger the caller owns:
 * trigger_candidates settles its signal, and evaluate_software_trigger moves it from Armed to
 * Triggered and remembers the last level between calls. The hit's time then goes to
 * apply_trigger_view, so scan times must already be on the capture timeline.
 */
#include "capture/software_trigger.h"

#include <algorithm>
#include <cstdio>

namespace qv::capture {
namespace {

bool is_candidate(const model::Pin& pin) {
    switch (pin.direction) {
        case model::PinDirection::Input:
        case model::PinDirection::Output:
        case model::PinDirection::Bidir:
        case model::PinDirection::Clock:
        case model::PinDirection::Z:
            return pin.visible;
        default:
            return false;
    }
}

std::string format_fixed(double value, int decimals, const char* suffix) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f%s", decimals, value, suffix);
    return buf;
}

}  // namespace

TriggerCandidates trigger_candidates(std::span<const model::Pin> pins, SoftwareTrigger& trigger) {
    TriggerCandidates out;
    for (std::size_t i = 0; i < pins.size(); ++i)
        if (is_candidate(pins[i])) out.list.push_back({i, pins[i].display_name()});
    // The signal is stored as an index into the pins, not as a position in the filtered list, so
    // membership is tested against c.pin.
    const auto has = [&](std::size_t pin) {
        return std::any_of(out.list.begin(), out.list.end(), [&](const auto& c) { return c.pin == pin; });
    };
    if (trigger.signal && !has(*trigger.signal)) {
        trigger.signal.reset();
        trigger.state = TriggerState::Idle;
        trigger.fired_time_us.reset();
    }
    if (!trigger.signal && !out.list.empty()) trigger.signal = out.list.front().pin;
    out.selector_text = "No visible signal";
    for (const auto& c : out.list)
        if (trigger.signal && c.pin == *trigger.signal) out.selector_text = c.name;
    return out;
}

std::optional<TriggerHit> evaluate_software_trigger(SoftwareTrigger& trigger, std::span<const model::HistorySample> scans) {
    if (trigger.state != TriggerState::Armed || !trigger.signal) return std::nullopt;
    const std::size_t pin = *trigger.signal;
    for (const model::HistorySample& scan : scans) {
        if (pin >= scan.levels.size()) continue;
        const std::uint8_t level = scan.levels[pin];
        // Z and higher codes break the chain: 0, Z, 1 gives no rising edge, because the 1 finds no
        // previous level and only becomes the new reference.
        if (level >= model::kLevelZ) {
            trigger.last_level.reset();
            continue;
        }
        // The level outlives the call, so a batch ending in 0 followed by one starting with 1
        // still fires Rising on that first scan.
        const auto previous = trigger.last_level;
        trigger.last_level = level;
        if (!previous) continue;
        bool fires = false;
        switch (trigger.edge) {
            case TriggerEdge::Rising: fires = *previous == 0 && level == 1; break;
            case TriggerEdge::Falling: fires = *previous == 1 && level == 0; break;
            case TriggerEdge::Either: fires = *previous != level; break;
        }
        if (fires) {
            trigger.state = TriggerState::Triggered;
            trigger.fired_time_us = scan.time_us;
            return TriggerHit{pin, scan.time_us, trigger.edge};
        }
    }
    return std::nullopt;
}

void apply_trigger_view(WaveformViewState& view, std::optional<std::uint64_t> capture_end_us, std::uint64_t hit_us) {
    view.follow_tail = false;
    const double width = 10.0 * view.micros_per_div;
    const double end = capture_end_us ? static_cast<double>(*capture_end_us) : 0.0;
    const double t = static_cast<double>(hit_us);
    // With 100 us per division the window is 1000 us wide. For an end of 5000, a hit at 2000
    // starts it at 1500, while a hit at 4800 would give 4300 and is held to 4000.
    view.view_start_us = std::min(std::max(end - width, 0.0), std::max(t - width / 2.0, 0.0));
}

std::string trigger_time_text(std::uint64_t time_us) {
    const double t = static_cast<double>(time_us);
    if (time_us < 1000) return std::to_string(time_us) + " us";
    if (time_us < 1000000) return format_fixed(t / 1000.0, 3, " ms");
    return format_fixed(t / 1000000.0, 6, " s");
}

std::string trigger_state_time_text(std::uint64_t time_us) {
    const double t = static_cast<double>(time_us);
    // Seconds keep three decimals here, so 1999999 us rounds to "@ 2.000 s".
    if (time_us > 999999) return "@ " + format_fixed(t / 1000000.0, 3, " s");
    if (time_us >= 1000) return "@ " + format_fixed(t / 1000.0, 3, " ms");
    return "@ " + std::to_string(time_us) + " \xC2\xB5s";
}

const char* trigger_edge_name(TriggerEdge edge) {
    switch (edge) {
        case TriggerEdge::Rising: return "Rising";
        case TriggerEdge::Falling: return "Falling";
        case TriggerEdge::Either: return "Either";
    }
    return "Rising";
}

std::string trigger_signal_name(const std::vector<model::Pin>& pins, std::size_t index) {
    // An index beyond the list still gets a printable name, so the pin list may be shorter than
    // the one the index came from.
    if (index < pins.size()) return pins[index].display_name();
    return "signal " + std::to_string(index);
}

}  // namespace qv::capture
