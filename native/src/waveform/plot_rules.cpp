/*
 * Decides what the plot shows for a pin or Bus row, without painting it. A pin's trace_kind
 * selects its colour, whether its trace is shown and whether driven data accompanies it. For the
 * value column, value_column_time picks a time, level_at looks the level up in the change words,
 * and pin_value_box or bus_value_column_text turns levels into something to display. The change
 * lists must be in ascending time order, because the lookup is a binary search.
 */
#include "waveform/plot_rules.h"

#include "capture/change_word.h"
#include "waveform/text_format.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::waveform {
namespace {

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// Number of words of an ascending change list whose time is below t (or, with `or_equal`, at
// most t).
std::size_t words_before(std::span<const std::uint64_t> words, std::uint64_t t, bool or_equal) {
    // Compares just the time part of a word, as the word also carries a level. With times 10, 20,
    // 20, 30 and t = 20 the result is 1, or 3 with or_equal.
    const auto time_below = [or_equal](std::uint64_t word, std::uint64_t time) {
        const std::uint64_t w = capture::change_word_time(word);
        return or_equal ? w <= time : w < time;
    };
    return static_cast<std::size_t>(std::lower_bound(words.begin(), words.end(), t, time_below) - words.begin());
}

}  // namespace

TraceKind trace_kind(const model::Pin& pin) {
    using model::PinDirection;
    switch (pin.direction) {
        case PinDirection::Input: return TraceKind::Input;
        case PinDirection::Output: return TraceKind::Output;
        case PinDirection::Bidir: return TraceKind::Bidir;
        case PinDirection::Clock: return TraceKind::Clock;
        case PinDirection::Z: return TraceKind::Z;
        case PinDirection::Power:
        case PinDirection::Nc:
        case PinDirection::Gnd: break;
    }
    if (pin.bsr_function) {
        // Reached for power, nc and gnd pins alone. Input is tested before output, so a text
        // containing both words counts as input.
        if (contains(*pin.bsr_function, "input") || contains(*pin.bsr_function, "observe")) return TraceKind::Input;
        if (contains(*pin.bsr_function, "output")) return TraceKind::Output;
    }
    if (pin.direction == PinDirection::Nc) return TraceKind::Nc;
    return pin.direction == PinDirection::Gnd ? TraceKind::Gnd : TraceKind::Power;
}

Rgba trace_kind_colour(TraceKind kind) {
    switch (kind) {
        case TraceKind::Input:
        case TraceKind::Clock: return kInputTrace;
        case TraceKind::Output: return kOutputTrace;
        case TraceKind::Bidir: return kBidirTrace;
        case TraceKind::Z: return kHighZEdge;
        case TraceKind::Power:
        case TraceKind::Nc:
        case TraceKind::Gnd: return kGreyKind;
    }
    return kGreyKind;
}

bool trace_shown(TraceKind kind, bool show_input_trace, bool show_output_trace) {
    switch (kind) {
        case TraceKind::Input:
        case TraceKind::Clock: return show_input_trace;
        case TraceKind::Output:
        case TraceKind::Z: return show_output_trace;
        // A bidirectional pin belongs to both switches and disappears when both are off.
        case TraceKind::Bidir: return show_input_trace || show_output_trace;
        case TraceKind::Power:
        case TraceKind::Nc:
        case TraceKind::Gnd: return false;
    }
    return false;
}

bool has_driven_trace(TraceKind kind) { return kind == TraceKind::Output || kind == TraceKind::Bidir; }

float level_margin(capture::RowHeight height) {
    switch (height) {
        case capture::RowHeight::Compact: return 5.0f;
        case capture::RowHeight::Normal: return 8.0f;
        case capture::RowHeight::Tall: return 11.0f;
    }
    return 8.0f;
}

float row_label_font_size(capture::RowHeight height) { return height == capture::RowHeight::Compact ? 11.0f : 12.0f; }

float bus_box_half_height(capture::RowHeight height) {
    // Starts from the distance between the row's middle and its level lines and adds 2 points, so
    // the box reaches slightly beyond them until the clamp takes over.
    return std::clamp(capture::row_height_points(height) / 2.0f - level_margin(height) + 2.0f, 5.0f, 11.0f);
}

std::optional<std::uint8_t> level_at(std::span<const model::CaptureSegment> segments,
                                     std::span<const std::vector<std::uint64_t>> change_lists, std::size_t pin,
                                     std::uint64_t time_us) {
    // Both ends are inclusive, so a time shared by two segments belongs to the one listed first.
    const auto segment = std::find_if(segments.begin(), segments.end(), [time_us](const model::CaptureSegment& s) {
        return s.start_us <= time_us && time_us <= s.end_us;
    });
    if (segment == segments.end() || pin >= change_lists.size() || change_lists[pin].empty()) return std::nullopt;
    const std::span<const std::uint64_t> words = change_lists[pin];
    // lo is the first change at or after the segment's start and hi is one past the last change up
    // to the time. For a segment 100..200 with changes at 50 and 120, time 110 gives lo = hi = 1
    // and no level, since the change at 50 lies before the segment; time 150 gives hi = 2 and the
    // level set at 120.
    const std::size_t lo = words_before(words, segment->start_us, false);
    const std::size_t hi = words_before(words, time_us, true);
    if (lo >= hi) return std::nullopt;
    return capture::change_word_level(words[hi - 1]);
}

std::optional<std::uint64_t> value_column_time(std::optional<double> hover_time_us,
                                               std::optional<std::uint64_t> cursor_a) {
    if (hover_time_us) {
        const double t = std::round(*hover_time_us);
        if (!(t > 0.0)) return std::uint64_t{0};  // negative and NaN count as the start
        // As a double this constant is 2^64, one above the largest 64-bit value. Converting
        // anything from there up would be undefined, so it saturates first.
        if (t >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
        return static_cast<std::uint64_t>(t);
    }
    return cursor_a;
}

std::string bus_value_column_text(std::string_view last_shown, std::span<const std::optional<std::size_t>> members,
                                  std::span<const model::CaptureSegment> segments,
                                  std::span<const std::vector<std::uint64_t>> change_lists,
                                  std::optional<std::uint64_t> value_time) {
    if (!value_time) return std::string(last_shown);
    std::vector<std::uint8_t> levels;
    levels.reserve(members.size());
    for (const auto& member : members) {
        // One missing member or level replaces the whole text, so a value never mixes levels from
        // the value time with older ones.
        if (!member) return std::string(last_shown);
        const auto level = level_at(segments, change_lists, *member, *value_time);
        if (!level) return std::string(last_shown);
        levels.push_back(*level);
    }
    return hex_nibble_text(levels);
}

std::string pin_detail_text(const model::Pin& pin) {
    if (!pin.number.empty() && !pin.port.empty()) return pin.number + " · " + pin.port;
    // With one part missing the other stands alone without the separator; with both missing the
    // text is empty.
    return pin.number.empty() ? pin.port : pin.number;
}

PinValueBox pin_value_box(std::optional<std::uint8_t> level, Rgba kind_colour) {
    // An empty optional equals none of these numbers, so a missing level falls through to the dash
    // box, as does level 3.
    if (level == 0) return {{28, 28, 28, 255}, scaled(kind_colour, 0.45), "0", kLightText};
    if (level == 1) return {scaled(kind_colour, 0.55), kind_colour, "1", {255, 255, 255, 255}};
    if (level == 2) return {{40, 32, 12, 255}, kHighZEdge, "Z", kHighZEdge};
    return {{25, 25, 25, 255}, {42, 42, 42, 255}, "–", kGreyText};
}

std::vector<DashPiece> high_impedance_dashes(float left, float right) {
    constexpr float kPeriod = 12.0f, kLength = 7.0f;
    std::vector<DashPiece> pieces;
    // The first test also catches NaN; an infinite end has to be refused because the loop below
    // would not finish.
    if (!(left < right) || !std::isfinite(left) || !std::isfinite(right)) return pieces;
    // Starts on a multiple of 12 instead of at left, so dashes stay put when the stretch's ends
    // move. From 20 to 40 the dash at 12 ends at 19 and is dropped, leaving 24..31 and a cut
    // 36..40.
    for (float u = kPeriod * std::floor(left / kPeriod); u < right; u += kPeriod) {
        const float from = std::max(u, left), to = std::min(u + kLength, right);
        if (to > from) pieces.push_back({from, to});
    }
    return pieces;
}

Rgba unpremultiplied(Rgba c) {
    // Avoids dividing by zero; a fully transparent colour has no channels to recover.
    if (c.a == 0) return {0, 0, 0, 0};
    auto channel = [a = c.a](std::uint8_t v) {
        // The cap handles a channel larger than its alpha, which would otherwise exceed a byte.
        // {9, 9, 9, 9} becomes white at alpha 9.
        return static_cast<std::uint8_t>(std::min(255.0, std::round(v * 255.0 / a)));
    };
    return {channel(c.r), channel(c.g), channel(c.b), c.a};
}

Rgba premultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    // Rounding loses detail at low alpha: 128 at alpha 9 is stored as 5, which unpremultiplied
    // turns back into 142.
    auto channel = [a](std::uint8_t v) { return static_cast<std::uint8_t>(std::round(v * a / 255.0)); };
    return {channel(r), channel(g), channel(b), a};
}

}  // namespace qv::waveform
