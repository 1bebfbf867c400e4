/*
 * Picks one caption from the three cursors: the first complete pair wins, then a single cursor,
 * then the hint. Each stage returns at once, so the order of the stages is the priority.
 */
#include "waveform/ruler_caption.h"

#include "waveform/navigation.h"
#include "waveform/text_format.h"

namespace qv::waveform {
namespace {

constexpr char kLetters[3] = {'A', 'B', 'C'};

}  // namespace

RulerCaption ruler_caption(const std::array<std::optional<std::uint64_t>, 3>& cursors, bool has_data) {
    constexpr std::size_t kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& [a, b] : kPairs) {
        if (!cursors[a] || !cursors[b]) continue;
        // Cursors may stand in either order; subtracting the smaller time keeps the unsigned
        // difference from wrapping.
        const std::uint64_t d = *cursors[a] > *cursors[b] ? *cursors[a] - *cursors[b] : *cursors[b] - *cursors[a];
        std::string text = "Δ";
        text += kLetters[a];
        text += kLetters[b];
        text += "  " + format_toolbar_time(static_cast<double>(d));
        return {RulerCaptionKind::Distance, std::move(text), cursor_frequency_text(d), kLightText};
    }
    // At most one cursor is set here, since two would have returned a distance above.
    for (std::size_t i = 0; i < 3; ++i) {
        if (!cursors[i]) continue;
        std::string text(1, kLetters[i]);
        text += "  " + format_toolbar_time(static_cast<double>(*cursors[i]));
        return {RulerCaptionKind::Cursor, std::move(text), {}, kCursorColours[i]};
    }
    return {RulerCaptionKind::Hint, std::string(has_data ? kRulerHintWithData : kRulerHintWithoutData), {},
            kGreyText};
}

}  // namespace qv::waveform
